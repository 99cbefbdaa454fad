#include "ShownMainWindow.h"
#include "gui/setup/SysSettingsPage.h"
#include "setup/IONamesModel.h"
#include "setup/SetupFile.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QWindow>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString SaveQuestion = QStringLiteral("Save File before Exit?\nCancel to Prevent Program Close");

// The whole window as the program builds it, shown and active.
struct Program : ShownMainWindow
{
    QString title() const { return frm->windowHandle()->title(); }
    QString setupFile(const QString& name)
    {
        SetupData data;
        ClearData(data);
        ParmStrings strings;
        CreateStringListData(data, strings);
        const QString file = dir.filePath(name);
        if (const Expected<> written = WriteParmStrings(file, strings); !written)
            qFatal("the test could not write %s: %s", qPrintable(file), qPrintable(written.error()));
        return file;
    }
    // Types a value into the parameter grid as a technician does: a click on the cell, the text, Enter.
    void typeParameter(tMenuDefs parameter, const QString& text)
    {
        QTableView* grid = wiring->sysSettings()->parmsGrid();
        const QModelIndex cell = grid->model()->index(commands->parms.rowOf(parameter), ParmGridModel::ValueColumn);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        for (const QChar c : text) // the first key opens the cell's editor, which takes the others
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the editor's value goes to the model queued
    }
    QLabel* panel3() const { return frm->findChild<QLabel*>(QStringLiteral("StatusPanel3")); }
};

} // namespace

class TestMainFrmExitAndStatus : public QObject
{
    Q_OBJECT

private slots:
    // The title names the file and marks unsaved changes; the exit question comes only with them.
    void titleAndExitQuestionFollowTheSetup()
    {
        Program p;
        QVERIFY(p.show());
        QCOMPARE(p.title(), QString("KelvorFirmwareManager"));
        const QString crane = p.setupFile("crane7.kvpf");
        p.dialogs.setNextFileName(crane);
        QTest::keyClick(p.frm.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(p.title(), QString("crane7.kvpf - KelvorFirmwareManager"));

        p.typeParameter(tmdSystemName, "Crane 7");
        QCOMPARE(p.logic->data.ParmSettings[tmdSystemName].ParmValue, QString("Crane 7"));
        QCOMPARE(p.title(), QString("crane7.kvpf* - KelvorFirmwareManager"));
        QVERIFY(!p.frm->close()); // asked; Cancel is the default
        QCOMPARE(p.dialogs.texts(), QStringList{SaveQuestion});
        QVERIFY(p.frm->isVisible());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(p.title(), QString("crane7.kvpf - KelvorFirmwareManager"));
        QVERIFY(p.frm->close()); // nothing unsaved: no question
        QCOMPARE(p.dialogs.shown.size(), 1);
    }

    // A link made in the link window is a change as an edited name is: marked, and asked about.
    void aLinkMadeIsAChange()
    {
        Program p;
        QVERIFY(p.show());
        SysSettingsPage* page = p.wiring->sysSettings();
        QTableView* names = page->namesGrid();
        page->selectBlock(ioKvOut2);
        names->setFocus();
        names->setCurrentIndex(names->model()->index(3, IONamesModel::NameColumn));
        QTest::keyClick(names, Qt::Key_Insert); // opens the link window, the name becomes an output
        QCOMPARE(p.logic->data.LinkData[8].Output, std::int8_t(8));
        QCOMPARE(p.title(), QString("KelvorFirmwareManager*"));
        p.frm->activateWindow();
        QTRY_VERIFY(p.frm->isActiveWindow());
        QVERIFY(!p.frm->close());
        QCOMPARE(p.dialogs.texts(), QStringList{SaveQuestion});
    }

    void closingRightAfterStartAsksNothing()
    {
        Program p;
        QVERIFY(p.show());
        QVERIFY(p.frm->close());
        QVERIFY(p.dialogs.shown.isEmpty());
    }

    // An edit taken back leaves nothing to save.
    void anEditTakenBackIsNoChange()
    {
        Program p;
        QVERIFY(p.show());
        p.typeParameter(tmdSimPin, "1234");
        QCOMPARE(p.title(), QString("KelvorFirmwareManager*"));
        // F2 opens the cell's editor with its text selected; Delete and Enter empty it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(p.logic->data.ParmSettings[tmdSimPin].ParmValue, QString());
        QCOMPARE(p.title(), QString("KelvorFirmwareManager"));
        QVERIFY(p.frm->close());
        QVERIFY(p.dialogs.shown.isEmpty());
    }

    // The status bar's last panel is a stop of the Tab key: Enter shows its whole text, Shift+F10 and
    // the Menu key open the status bar's menu, whose entries the arrow keys and Enter run.
    void statusPanelByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void statusPanelByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Program p;
        QVERIFY(p.show());
        const QString whole =
            "The stick /media/tech/KELVOR cannot be ejected and was left mounted: " + QString(80, u'x');
        p.logic->setStatusPanel3(whole);
        QLabel* panel = p.panel3();
        QVERIFY(panel->focusPolicy() & Qt::TabFocus);
        panel->setFocus(Qt::TabFocusReason);
        QTest::keyClick(panel, Qt::Key_Return);
        QCOMPARE(p.dialogs.texts(), QStringList{whole});
        QVERIFY(panel->accessibleName().endsWith(whole));

        QTest::keyClick(panel, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = p.frm->CheckUpdatesPUM;
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!p.frm->DebugLoggingMNU->isChecked());
        // "Check for Updates", "Always Check on Startup", "Debug Logging"
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), p.frm->DebugLoggingMNU);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(p.logic->DebugLog);
        QVERIFY(p.frm->DebugLoggingMNU->isChecked());
    }

    void statusPanelClickShowsTheWholeText()
    {
        Program p;
        QVERIFY(p.show());
        const QString whole = "Update check failed: " + QString(200, u'y');
        p.logic->setStatusPanel3(whole);
        QTest::mouseClick(p.panel3(), Qt::LeftButton, {}, QPoint(5, p.panel3()->height() / 2));
        QTRY_COMPARE(p.dialogs.texts(), QStringList{whole});
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestMainFrmExitAndStatus test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestMainFrmExitAndStatus.moc"
