#include "fakes/TestComposition.h"
#include "firmware/FirmwareTestFiles.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/firmware/TConfigSettingForm.h"
#include "gui/firmware/TParameterFrame.h"
#include "gui/firmware/TStickContentsForm.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/mail/TMailPage.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "links/ControlLogic.h"
#include "usb/UsbTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// The whole window as the program builds it.
struct Program : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;

    explicit Program(DeploymentConfig deployment = {}) : TestComposition(std::move(deployment))
    {
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, TMainFrmLogic::isDeveloperWorkstation(env));
        logic->FormCreate();
    }
};

bool showsText(const QAbstractItemModel& model, const QString& text)
{
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.index(r, c).data().toString() == text)
                return true;
    return false;
}

} // namespace

class TestMainFrmWiring : public QObject
{
    Q_OBJECT

private slots:
    // Measured with Debian's desktop font, whatever the machine's default is.
    void initTestCase() { QApplication::setFont(QFont("DejaVu Sans", 9)); }

    void pagesHoldTheSubsystemWidgets()
    {
        Program p;
        QVERIFY(p.frm->page(pgSysSettings)->findChild<QTableView*>("ParmsSG"));
        QVERIFY(p.frm->page(pgSysSettings)->findChild<QTableView*>("IO_NamesSG"));
        // A page not shown yet is not built: the idle window holds only what it shows.
        QVERIFY(!p.frm->page(pgKelvor140)->findChild<TParameterFrame*>());
        QVERIFY(!p.frm->page(pgEMail)->findChild<TMailPage*>());
        QVERIFY(!p.frm->findChild<TCheckCloudFiles*>());
        QVERIFY(!p.frm->findChild<TStickContentsForm*>());
        QVERIFY(!p.frm->findChild<TConfigSettingForm*>());
        p.frm->activatePage(pgKelvor140);
        QVERIFY(p.frm->page(pgKelvor140)->findChild<TParameterFrame*>());
        // Asked for before it is shown, a page is built then.
        TParameterFrame* const outFrame = p.wiring->boardFrame(stKelvorOut);
        QVERIFY(outFrame);
        QCOMPARE(p.frm->page(pgKelvorOut)->findChild<TParameterFrame*>(), outFrame);
        p.frm->activatePage(pgEMail);
        QVERIFY(p.frm->page(pgEMail)->findChild<TMailPage*>());
        QCOMPARE(p.wiring->mailPage(), p.frm->page(pgEMail)->findChild<TMailPage*>());
        // The Web File List is built when the session first shows it.
        emit p.commands->cloud.showWindow();
        QVERIFY(p.frm->findChild<TCheckCloudFiles*>() && p.frm->findChild<TCheckCloudFiles*>()->isVisible());
        QPushButton* menuCode = p.frm->findChild<QPushButton*>("WriteMenuCCodeGB");
        QVERIFY(menuCode && !menuCode->isVisibleTo(p.frm.get())); // not a developer workstation
        QCOMPARE(p.frm->findChild<QGroupBox*>("PCBVersionRG")->findChildren<QRadioButton*>().size(), 1);
    }

    // The ribbon keeps its height whatever the stick list holds, so the pages below never move.
    // The commands outlive the window: once it has gone, no hook it filled may call into it.
    void theWindowGoingEmptiesEveryHookItFilled()
    {
        Program p;
        const auto filled = [&p] {
            const MainFrmCommands& c = *p.commands;
            return QList<bool>{bool(c.view.linkWindowShown), bool(c.view.displayLinks), bool(c.view.showConfigDialog),
                               bool(c.view.runJob),          bool(c.view.boardPageListed), bool(c.webUpdate.runner),
                               bool(c.mail.runJob),          bool(c.cloud.runOnWorker),    bool(c.stickTools.runOnWorker)};
        };
        QCOMPARE(filled(), QList<bool>(9, true));
        QPointer<MainFrmWiring> wiring = p.wiring;
        p.frm.reset();
        QVERIFY(wiring.isNull());
        QCOMPARE(filled(), QList<bool>(9, false));
    }

    void ribbonKeepsItsHeightAsSticksComeAndGo()
    {
        Program p;
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        QWidget* ribbon = p.frm->findChild<QWidget*>("AdvToolBarPager1Frame");
        QVERIFY(ribbon);
        const auto layoutNow = [&] {
            // New items are shown and laid out by posted events.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return std::pair(ribbon->height(), p.frm->AdvPager->y());
        };
        const auto noSticks = layoutNow();
        QStringList roots;
        for (const int count : {1, 2, 3, 5}) {
            while (roots.size() < count) {
                roots.append(p.dir.filePath(QString("stick%1").arg(roots.size())));
                QDir().mkpath(roots.last());
                p.lister->plugIn(StickInfo{roots.last(), "KELVOR", "FAT32", 1 << 30});
            }
            p.commands->sticks()->USBDelayTimerTimer();
            p.commands->sticks()->USBDelayTimerTimer();
            QCOMPARE(p.frm->USBStickRG->findChildren<QRadioButton*>().size(), count);
            QCOMPARE(layoutNow(), noSticks);
        }
        for (const QString& root : roots)
            p.lister->pullOut(root);
        p.commands->sticks()->USBDelayTimerTimer();
        p.commands->sticks()->USBDelayTimerTimer();
        QVERIFY(p.frm->USBStickRG->findChildren<QRadioButton*>().isEmpty());
        QCOMPARE(layoutNow(), noSticks);
    }

    // The developer tools page is there only where it holds tools: on the first three developer
    // computers. The fourth gets the menu code button of the settings page, not these tools.
    void devToolsPageOnlyWithTools_data()
    {
        QTest::addColumn<QStringList>("developerComputers");
        QTest::addColumn<bool>("shown");
        QTest::newRow("technician") << QStringList{} << false;
        QTest::newRow("other computers") << QStringList{"bench1", "bench2"} << false;
        QTest::newRow("developer") << QStringList{"bench1", "pc"} << true;
        QTest::newRow("menu code computer") << QStringList{"", "", "", "pc"} << false;
    }
    void devToolsPageOnlyWithTools()
    {
        QFETCH(QStringList, developerComputers);
        QFETCH(bool, shown);
        DeploymentConfig deployment;
        deployment.developerComputerNames = developerComputers;
        Program p(deployment);
        p.frm->show();
        QTabWidget* ribbon = p.frm->AdvToolBarPager1;
        QWidget* devTools = p.frm->findChild<QWidget*>("DevToolsPage");
        QVERIFY(devTools);
        const int index = ribbon->indexOf(devTools);
        QCOMPARE(ribbon->tabText(index), QString("Dev Tools"));
        QCOMPARE(ribbon->isTabVisible(index), shown);
        QCOMPARE(p.frm->Write2HexGB->isVisibleTo(devTools), shown);
        QCOMPARE(p.frm->Write2DfuGB->isVisibleTo(devTools), shown);
        QVERIFY(ribbon->isTabVisible(ribbon->indexOf(p.frm->findChild<QWidget*>("ToolsPage"))));
    }

    // A stick arrives, is chosen and read; the Kelvor-140 firmware chosen on its page is written with the
    // links of the setup data patched in.
    void firmwareReachesTheStick()
    {
        Program p;
        const QByteArray image = FirmwareImage(120 * 1024);
        QVERIFY(WriteFile(p.env.catalogueRoot + "Kelvor140_mf/Kelvor140_GPRS.kfwf", image));
        p.logic->data.LinkData[4].Output = 4;
        p.logic->data.LinkData[4].Input = {3, 17, 40};

        const QString stick = p.dir.filePath("stick");
        QDir().mkpath(stick);
        p.lister->plugIn(StickInfo{stick, "KELVOR", "FAT32", 1 << 30});
        // The stick is read two ticks after its arrival, and the list is rebuilt then; the user
        // chooses it from that list.
        p.commands->sticks()->USBDelayTimerTimer();
        p.commands->sticks()->USBDelayTimerTimer();
        QVERIFY(!p.frm->USBWriteGB->isEnabled());
        const QList<QRadioButton*> items = p.frm->USBStickRG->findChildren<QRadioButton*>();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->text(), QDir::toNativeSeparators(stick) + " - KELVOR");
        items.first()->click();
        // Nothing was chosen when the file system was due, so the caption names none.
        QCOMPARE(p.frm->USBWriteGB->text(), QString(UsbTexts::WriteCaptionOther));
        QVERIFY(p.frm->USBWriteGB->isEnabled());

        p.frm->activatePage(pgKelvor140);
        auto* frame = p.frm->page(pgKelvor140)->findChild<TParameterFrame*>();
        QTest::mouseClick(frame->FilesonPCSG()->viewport(), Qt::LeftButton, {},
                          frame->FilesonPCSG()->visualRect(frame->FilesonPCSG()->model()->index(2, 1)).center());
        QCOMPARE(p.frm->RibbonCaption->text(), QString("Selected - Dravent Kelvor140 from PC"));

        p.frm->USBWriteGB->click();
        QTRY_VERIFY(QFileInfo::exists(stick + "/Klvr_bin/Kv140V1.bin"));
        QByteArray expected = image;
        WriteControlLogic(p.logic->data.LinkData, expected, 98304);
        QTRY_COMPARE(ReadFile(stick + "/Klvr_bin/Kv140V1.bin"), expected);
        QTRY_VERIFY(p.dialogs.texts().join('|').contains("File Copied to USB Stick in"));
        QTRY_VERIFY(p.frm->USBWriteGB->isEnabled());
    }

    // The stick's tools on the Tools page and in the stick list's menu: enabled with a stick chosen, the
    // contents window opened in front with that stick, the option checked from the status bar's menu.
    void stickToolsReachTheirWindowAndSetting()
    {
        Program p;
        p.frm->show();
        QVERIFY(!p.frm->StickContentsGB->isEnabled());
        QVERIFY(!p.frm->EjectStickMNU->isEnabled());
        const QString stick = p.chooseStick();
        QVERIFY(p.frm->StickContentsGB->isEnabled());
        QVERIFY(p.frm->EjectStickGB->isEnabled());
        QVERIFY(p.frm->USBStickPUM->actions().contains(p.frm->StickContentsMNU));

        // The menu's entries have their letters: T for "Stick Contents", as on the button.
        p.frm->USBStickPUM->popup(p.frm->USBStickRG->mapToGlobal(QPoint(4, 4)));
        QTRY_VERIFY(p.frm->USBStickPUM->isVisible());
        QTest::keyClick(p.frm->USBStickPUM, Qt::Key_T);
        TStickContentsForm* window = p.wiring->stickContentsWindow();
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(p.frm->EjectStickMNU->text(), QStringLiteral("E&ject Stick"));
        QVERIFY(window->StickLBL->text().contains(QDir::toNativeSeparators(stick)));
        QCOMPARE(window->FirmwareSG->model()->rowCount(), 4);
        window->close();
        QVERIFY(!p.commands->stickTools.contentsShown());

        QVERIFY(!p.frm->EjectAfterWritingMNU->isChecked());
        p.frm->EjectAfterWritingMNU->trigger();
        QVERIFY(p.frm->EjectAfterWritingMNU->isChecked());
        QVERIFY(p.commands->stickTools.ejectAfterWriting());
    }

    // A name dragged out of the names grid and dropped on the link grid links it, through real events.
    void dragNameIntoLinkWindow()
    {
        Program p;
        SysSettingsPage* page = p.wiring->sysSettings();
        page->selectBlock(ioKvOut2);
        QTableView* names = page->namesGrid();
        std::unique_ptr<QMimeData> drag(names->model()->mimeData({names->model()->index(3, 2)}));
        QVERIFY(drag);

        TIOLinkFrm* linkFrm = p.wiring->ioLink();
        page->interconnectEditorButton()->click();
        QVERIFY(QTest::qWaitForWindowExposed(linkFrm));
        QTableView* grid = linkFrm->findChild<QTableView*>("IOLinkSG");
        QWidget* target = grid->viewport();
        const QPoint at = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 2)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCOMPARE(p.logic->data.LinkData[8].Output, std::int8_t(8));

        // Renaming that output in the names grid shows in the open link window at once.
        names->model()->setData(names->model()->index(3, 2), "Slew brake");
        QVERIFY(showsText(*grid->model(), "Slew brake"));
        linkFrm->close();
    }

    void reOpenMenuFollowsRecentList()
    {
        Program p;
        QTemporaryDir files;
        const QString setup = files.filePath("Crane & Co.kvpf");
        p.commands->files.SaveFileGBClick(); // nothing opened: asks, cancelled
        p.dialogs.setNextFileName(setup);
        p.commands->files.FileSaveAsMNUClick();
        QVERIFY(QFileInfo::exists(setup));
        p.dialogs.setNextFileName(setup);
        p.commands->BrowseFileGBClick();
        const QList<QAction*> entries = p.frm->mnuReOpenSystemFile->actions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first()->text(), QString(setup).replace("&", "&&"));
        QVERIFY(p.frm->RibbonCaption->text().startsWith("Selected File - [Crane & Co.kvpf] from Path ["));
    }

    // At Debian's desktop font every caption of the window shows whole on every page: buttons,
    // check boxes, radio items, group titles, labels and the status panels. The window grows where
    // it must.
    void nothingCutOffOnAnyPage_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("page");
        for (const int points : {8, 10}) {
            for (const tMainPage page : {pgSysSettings, pgKelvor140, pgKelvorIn, pgKelvorOut, pgEMail}) {
                QTest::addRow("%d pt, page %d", points, int(page)) << points << int(page);
            }
        }
    }
    void nothingCutOffOnAnyPage()
    {
        QFETCH(int, points);
        QFETCH(int, page);
        Program p;
        p.chooseStick();
        p.frm->setFont(QFont("DejaVu Sans", points));
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        p.frm->activatePage(tMainPage(page));
        for (int ribbon = 0; ribbon < p.frm->AdvToolBarPager1->count(); ++ribbon) {
            p.frm->AdvToolBarPager1->setCurrentIndex(ribbon);
            QCoreApplication::processEvents(); // lays out what the page change showed
            QStringList cut;
            for (QWidget* w : p.frm->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->objectName() == "RibbonCaption")
                    continue;
                const auto* label = qobject_cast<QLabel*>(w);
                const bool caption =
                    qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) || (label && !label->wordWrap());
                const int needed = label ? w->sizeHint().width() : w->minimumSizeHint().width();
                if (caption && w->width() < needed)
                    cut << QString("%1 %2 < %3").arg(w->objectName()).arg(w->width()).arg(needed);
                // Nothing reaches past the window's edge either.
                if (!p.frm->rect().contains(QRect(w->mapTo(p.frm.get(), QPoint(0, 0)), w->size())))
                    cut << QString("%1 outside the window").arg(w->objectName());
            }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        }
    }

    void screenshots()
    {
        Program p;
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        const QString folder = qEnvironmentVariable("KFM_SCREENSHOTS", QDir::tempPath());
        for (const tMainPage page : {pgSysSettings, pgKelvor140, pgKelvorIn, pgEMail}) {
            p.frm->activatePage(page);
            QVERIFY(p.frm->grab().save(QStringLiteral("%1/kfm-page%2.png").arg(folder).arg(int(page))));
        }
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestMainFrmWiring test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMainFrmWiring.moc"
