#include "fakes/TestComposition.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/shell/KfmApplication.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"
#include "gui/widgets/PageScrollArea.h"

#include <QGroupBox>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

struct Program : TestComposition
{
    QString placesFile;
    WindowPlaces places{[this] { return std::make_unique<QSettings>(placesFile, QSettings::IniFormat); }};
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;

    // The windows' places in `places`, a settings file that outlives the program, or in one of its own.
    explicit Program(const QString& placesIn = {})
        : placesFile(placesIn.isEmpty() ? dir.filePath("places.ini") : placesIn)
    {
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
    }
};

// Openbox's frame around a window: what a screen's free area must hold besides the window.
const QSize FrameAdds(2, 23);

// The part of `w` that shows: clipped by every scroll area's viewport it lies in, in the window's
// coordinates.
QRect shownPart(const QWidget* w)
{
    const QWidget* window = w->window();
    QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
        if (up->objectName() == "qt_scrollarea_viewport")
            shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    return shown & window->rect();
}

bool inPageContent(const QWidget* w)
{
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const PageScrollArea*>(up))
            return true;
    return false;
}

} // namespace

class TestMainFrmFit : public QObject
{
    Q_OBJECT

private slots:
    // The window is resizable and maximisable, and its least size fits a 1280x672 laptop at 100 %,
    // 1024x768, and 1280x672 and 1920x1080 in the logical pixels of 150 % and 200 %.
    void minimumFitsSmallScreens_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("8 pt") << 8;
        QTest::newRow("10 pt") << 10;
    }
    void minimumFitsSmallScreens()
    {
        QFETCH(int, points);
        Program p;
        p.frm->setFont(QFont("DejaVu Sans", points));
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        QVERIFY(p.frm->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(p.frm->maximumSize().width() > 4000);
        const QSize least = p.frm->minimumSize().expandedTo(p.frm->minimumSizeHint()) + FrameAdds;
        for (const QSize& area : {QSize(1280, 672), QSize(1024, 768), QSize(853, 448), QSize(960, 520)})
            QVERIFY2(least.width() <= area.width() && least.height() <= area.height(),
                     qPrintable(QString("%1x%2").arg(least.width()).arg(least.height())));
    }

    // At its least size every control of every page can be reached: the ribbon and the status bar
    // stay whole, a page scrolls where it does not fit, and Tab brings each control it reaches into
    // view.
    void everyControlReachableAtTheLeastSize_data()
    {
        QTest::addColumn<int>("page");
        for (const tMainPage page : {pgSysSettings, pgKelvor140, pgKelvorOut, pgEMail})
            QTest::addRow("page %d", int(page)) << int(page);
    }
    void everyControlReachableAtTheLeastSize()
    {
        QFETCH(int, page);
        Program p;
        p.frm->setFont(QFont("DejaVu Sans", 9));
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        p.frm->activatePage(tMainPage(page));
        p.frm->resize(p.frm->minimumSize());
        QTRY_COMPARE(p.frm->size(), p.frm->minimumSize());
        QStringList cut;
        for (const QWidget* w : p.frm->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->objectName().isEmpty())
                continue;
            const QRect whole(w->mapTo(p.frm.get(), QPoint(0, 0)), w->size());
            if (!inPageContent(w) && !p.frm->rect().contains(whole))
                cut << w->objectName();
        }
        // Nothing of a page is squeezed below what it needs: what does not show, scrolls.
        for (const PageScrollArea* scroll : p.frm->findChildren<PageScrollArea*>()) {
            if (!scroll->isVisible())
                continue;
            const QWidget* content = scroll->widget();
            if (content->width() < content->minimumSizeHint().width() ||
                content->height() < content->minimumSizeHint().height())
                cut << content->objectName() + " squeezed";
            if (scroll->horizontalScrollBar()->maximum() < content->width() - scroll->viewport()->width())
                cut << content->objectName() + " not scrollable";
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));

        p.frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frm.get()));
        p.frm->AdvPager->setFocus();
        QSet<QWidget*> reached;
        for (int key = 0; key < 40; ++key) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (!inPageContent(focus))
                continue;
            reached.insert(focus);
            QVERIFY2(!shownPart(focus).isEmpty(), qPrintable(focus->objectName()));
        }
        QVERIFY(!reached.isEmpty());
    }

    // A larger window gives the grids more room; the ribbon's stick list keeps its place from page to
    // page.
    void gridsGrowAndTheRibbonKeepsItsPlace()
    {
        Program p;
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        auto* names = p.frm->findChild<QTableView*>("IO_NamesSG");
        p.frm->resize(1000, 600);
        QTRY_COMPARE(p.frm->height(), 600);
        const int before = names->height();
        p.frm->resize(1000, 800);
        QTRY_VERIFY(names->height() >= before + 150);

        QList<int> stickListAt;
        for (const tMainPage page : {pgSysSettings, pgKelvor140, pgKelvorIn, pgEMail, pgSysSettings}) {
            p.frm->activatePage(page);
            QApplication::processEvents();
            stickListAt << p.frm->USBStickRG->mapTo(p.frm.get(), QPoint(0, 0)).x();
        }
        QCOMPARE(stickListAt, QList<int>(5, stickListAt.first()));
    }

    // The window opens where it was left, whole on the screen; a place off every screen is not
    // used. Closing keeps the place for the next start.
    void opensWhereItWasLeft()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            Program p;
            // Places the window can take whole: above its least size, which follows the fonts in use.
            const QSize least = p.frm->minimumSizeHint();
            const int w = std::max(780, least.width() + 20);
            const int h = std::max(520, least.height() + 20);
            if (w + 10 > area.width() || h + 30 > area.height())
                QSKIP("The window's least size at this platform's fonts does not fit the test screen with room to "
                      "move it");
            p.places.save("MainWindow", {QRect(area.left() + 10, area.top() + 30, w, h), false});
            p.frm->usePlaces(&p.places);
            p.frm->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
            QCOMPARE(p.frm->geometry(), QRect(area.left() + 10, area.top() + 30, w, h));
            p.frm->setGeometry(area.left() + 20, area.top() + 10, w - 10, h - 20);
            QTRY_COMPARE(p.frm->geometry(), QRect(area.left() + 20, area.top() + 10, w - 10, h - 20));
            p.dialogs.setNextAnswer(No);
            QVERIFY(p.frm->close());
            QCOMPARE(p.places.load("MainWindow"),
                     std::optional<WindowPlace>({QRect(area.left() + 20, area.top() + 10, w - 10, h - 20), false}));
        }
        Program p;
        p.places.save("MainWindow", {QRect(area.right() + 500, area.top() + 30, 740, 520), false});
        p.frm->usePlaces(&p.places);
        QVERIFY(area.contains(p.frm->geometry()));
    }

    // The link window opens beside the names grid, not over it, where the screen has room; it stays
    // where the technician put it when it is closed (Esc) and opened again (Alt+I), also at the next
    // start; nothing keeps it above the main window.
    void linkWindowBesideTheNamesGrid()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTemporaryDir settings;
        const QString placesFile = settings.filePath("places.ini");
        QPoint movedTo;
        {
            Program p(placesFile);
            p.places.save("MainWindow", {QRect(area.left(), area.top(), 740, 520), false});
            p.frm->usePlaces(&p.places);
            p.frm->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
            p.frm->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p.frm.get()));
            TIOLinkFrm* link = p.wiring->ioLink();
            QTest::keyClick(p.frm.get(), Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(link->isVisible());
            QVERIFY(!(link->windowFlags() & Qt::WindowStaysOnTopHint));
            auto* names = p.frm->findChild<QTableView*>("IO_NamesSG");
            const QRect grid(names->mapToGlobal(QPoint(0, 0)), names->size());
            QVERIFY(area.contains(link->frameGeometry()));
            QVERIFY2(!link->frameGeometry().intersects(grid),
                     qPrintable(QString("%1,%2").arg(link->x()).arg(grid.x())));

            movedTo = area.topLeft() + QPoint(30, 40);
            link->setGeometry(QRect(movedTo, QSize(link->width(), 500)));
            QTRY_COMPARE(link->geometry().topLeft(), movedTo);
            QTest::keyClick(link->findChild<QTableView*>("IOLinkSG"), Qt::Key_Escape);
            QTRY_VERIFY(!link->isVisible());
            p.frm->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p.frm.get()));
            QTest::keyClick(p.frm.get(), Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(link->isVisible());
            QCOMPARE(link->geometry().topLeft(), movedTo);
            p.dialogs.setNextAnswer(No);
            QVERIFY(p.frm->close()); // the link window goes with it
            QVERIFY(!link->isVisible());
        }
        Program p(placesFile);
        p.frm->usePlaces(&p.places);
        p.frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frm.get()));
        p.frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frm.get()));
        QTest::keyClick(p.frm.get(), Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(p.wiring->ioLink()->isVisible());
        QCOMPARE(p.wiring->ioLink()->geometry().topLeft(), movedTo);
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestMainFrmFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMainFrmFit.moc"
