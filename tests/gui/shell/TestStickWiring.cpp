#include "ShownMainWindow.h"
#include "firmware/StickImage.h"
#include "gui/firmware/TStickContentsForm.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/shell/KfmApplication.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// The whole window as the program builds it, shown and active so that its shortcuts work, with sticks
// that are folders of the test's own.
struct Program : ShownMainWindow
{
    static bool activate(QWidget* window)
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frm.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    StickInfo stick(const QString& name)
    {
        const QString root = dir.filePath(name);
        QDir().mkpath(root);
        return StickInfo{root, name.toUpper(), QStringLiteral("FAT32"), 1 << 30};
    }
    // Steps: plug:<name>, pull:<name>, usb+ / usb- (any other USB device), tick.
    void run(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            const QString name = step.section(':', 1);
            if (step.startsWith("plug:"))
                lister->plugIn(stick(name));
            else if (step.startsWith("pull:"))
                lister->pullOut(stick(name).root);
            else if (step == "usb+")
                lister->otherDeviceArrives();
            else if (step == "usb-")
                lister->otherDeviceLeaves();
            else if (step == "tick")
                commands->sticks()->USBDelayTimerTimer();
            else
                QFAIL(qPrintable("unknown step " + step));
            QCoreApplication::processEvents(); // as between two events of the system: new items show
        }
    }
    // Alt+U into the stick list, the arrow keys to the item, Space chooses it.
    void chooseByKeyboard(int item)
    {
        key(Qt::Key_U, Qt::AltModifier);
        for (int i = 0; i < item; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Space);
    }
    QList<QRadioButton*> items() const { return frm->USBStickRG->findChildren<QRadioButton*>(); }
    int checkedItem() const
    {
        const QList<QRadioButton*> all = items();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i)->isChecked())
                return i;
        return -1;
    }
    // The stick commands, each enabled exactly when `chosen`.
    bool commandsEnabled(bool chosen) const
    {
        return frm->USBWriteGB->isEnabled() == chosen && frm->StickContentsGB->isEnabled() == chosen &&
               frm->StickContentsMNU->isEnabled() == chosen && frm->EjectStickGB->isEnabled() == chosen &&
               frm->EjectStickMNU->isEnabled() == chosen;
    }
};

// The row of the slot grid that names `caption`, or -1.
int rowNamed(const QAbstractItemModel& rows, const QString& caption)
{
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.index(row, 2).data().toString() == caption)
            return row;
    return -1;
}

} // namespace

class TestStickWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setFont(QFont("DejaVu Sans", 9)); }

    void choiceStaysWhileTheStickIsThere_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("checked"); // the item shown chosen afterwards, -1 for none
        QTest::newRow("a second stick arrives") << "plug:second" << 0;
        QTest::newRow("a second stick arrives and is read") << "plug:second tick tick tick tick tick" << 0;
        QTest::newRow("another USB device comes and goes") << "usb+ tick usb- tick tick" << 0;
        QTest::newRow("the second stick comes and goes") << "plug:second tick pull:second" << 0;
        QTest::newRow("the chosen stick goes") << "plug:second pull:kelvor" << -1;
    }
    // Chosen by the keyboard, a stick stays chosen, shown checked, with its commands enabled, whatever
    // else comes and goes; only when it goes itself are none chosen and the commands disabled.
    void choiceStaysWhileTheStickIsThere()
    {
        QFETCH(QString, script);
        QFETCH(int, checked);
        Program p;
        QVERIFY(p.show());
        p.run("tick plug:kelvor tick tick");
        QVERIFY(p.commandsEnabled(false));
        p.chooseByKeyboard(0);
        QCOMPARE(p.checkedItem(), 0);
        QVERIFY(p.commandsEnabled(true));

        p.run(script);
        QCOMPARE(p.checkedItem(), checked);
        QVERIFY(p.commandsEnabled(checked >= 0));
        QCOMPARE(p.commands->sticks()->xUSBDrv(), checked >= 0 ? p.stick("kelvor").root : QString());
        // Alt+T opens the contents of the chosen stick, and of none.
        p.key(Qt::Key_T, Qt::AltModifier);
        QCOMPARE(p.wiring->stickContentsWindow()->isVisible(), checked >= 0);
    }

    // The window follows the setup as the technician edits it in the main window, and the stick as it
    // is pulled out and plugged back in.
    void stickContentsFollowsTheSetupAndTheStick()
    {
        Program p;
        p.logic->data.ParmSettings[tmdSystemName] = {"Crane 6", true};
        QVERIFY(p.show());
        p.run("tick plug:kelvor tick tick");
        p.chooseByKeyboard(0);
        p.key(Qt::Key_W, Qt::AltModifier); // the parameters, from the System Settings page
        QTRY_VERIFY(QFileInfo::exists(StickParameterPath(p.stick("kelvor").root)));
        QTRY_VERIFY(p.frm->USBWriteGB->isEnabled());

        p.key(Qt::Key_T, Qt::AltModifier);
        TStickContentsForm* window = p.wiring->stickContentsWindow();
        QTRY_VERIFY(window->isActiveWindow());
        const QAbstractItemModel& slotRows = *window->SlotsSG->model();
        const int row = rowNamed(slotRows, "System Name/Location");
        QVERIFY(row >= 0);
        QCOMPARE(slotRows.index(row, 4).data().toString(), QStringLiteral("Crane 6"));
        QVERIFY(!slotRows.index(row, 1).data(Qt::BackgroundRole).isValid());

        // In the main window's parameter grid: F2 on the value, the new name, Enter.
        QVERIFY(Program::activate(p.frm.get()));
        QTableView* grid = p.wiring->sysSettings()->findChild<QTableView*>("ParmsSG");
        grid->setFocus();
        grid->setCurrentIndex(p.commands->parms.index(p.commands->parms.rowOf(tmdSystemName), 2));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Crane 7");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(p.logic->data.ParmSettings[tmdSystemName].ParmValue, QStringLiteral("Crane 7"));
        QCOMPARE(slotRows.index(row, 4).data().toString(), QStringLiteral("Crane 7"));
        QCOMPARE(slotRows.index(row, 3).data().toString(), QStringLiteral("Crane 6"));
        QVERIFY(slotRows.index(row, 1).data(Qt::BackgroundRole).isValid()); // stands out as a difference

        const QString root = QDir::toNativeSeparators(p.stick("kelvor").root);
        p.run("pull:kelvor");
        QVERIFY(window->isVisible());
        QVERIFY2(window->StickLBL->text().contains("pulled out") && window->StickLBL->text().contains(root),
                 qPrintable(window->StickLBL->text()));
        const QAbstractItemModel& firmware = *window->FirmwareSG->model();
        for (int board = 0; board < firmware.rowCount(); ++board) {
            QCOMPARE(firmware.index(board, 6).data().toString(), QString());
            QVERIFY(!firmware.index(board, 0).data(Qt::BackgroundRole).isValid());
        }

        p.run("plug:kelvor");
        QCOMPARE(window->StickLBL->text(), QStringLiteral("Stick: %1").arg(root));
        const int again = rowNamed(slotRows, "System Name/Location");
        QVERIFY(again >= 0);
        QCOMPARE(slotRows.index(again, 3).data().toString(), QStringLiteral("Crane 6"));
        QCOMPARE(slotRows.index(again, 4).data().toString(), QStringLiteral("Crane 7"));
    }
};

int main(int argc, char** argv)
{
    KfmApplication app(argc, argv);
    TestStickWiring test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStickWiring.moc"
