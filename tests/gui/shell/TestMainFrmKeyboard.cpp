/*
 * Drives the main window with the keyboard alone and checks the effects through the widgets, the
 * logic's data, the files written and the fake dialogs: standard shortcuts, Alt mnemonics, Insert
 * and copy/paste from the names grid into the link grid, the drop-down menus of the file buttons,
 * page switching, tab order, the mail page's start folder and a failed open. Each slot builds its
 * own Program, so no state passes between tests. Program sends keys where the focus is and writes
 * and reads setup files in its temporary folder. MenuDriver handles pop-up menus, which run their
 * own event loop inside the key press that opens them.
 */
#include "ShownMainWindow.h"
#include "firmware/FirmwareTexts.h"
#include "firmware/StickImage.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/mail/TMailPage.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/shell/KfmApplication.h"
#include "links/LinkRules.h"
#include "links/LinkTexts.h"
#include "setup/SetupFile.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace kfm;
using namespace kfm::test;

namespace {

// The whole window as the program builds it, shown and active so that its shortcuts work.
struct Program : ShownMainWindow
{
    // Sends the key to the application's focus widget, as a real key press would go, so each
    // shortcut is tested from wherever the focus is, a grid included; the main window takes it
    // only when no widget has the focus.
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frm.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Builds cleared setup data with only the server name set, writes it under the temporary
    // folder and returns the full path. A name with a subfolder, such as "cranes/Crane7.kvpf",
    // needs that folder made first. A failed write stops the whole run, since no test can go on
    // without its file.
    QString setupFile(const QString& name, const QString& server)
    {
        SetupData data;
        ClearData(data);
        data.ParmSettings[tmdServerName].ParmValue = server;
        ParmStrings strings;
        CreateStringListData(data, strings);
        const QString file = dir.filePath(name);
        if (const Expected<> written = WriteParmStrings(file, strings); !written)
            qFatal("the test could not write %s: %s", qPrintable(file), qPrintable(written.error()));
        return file;
    }
    // Returns an empty string when LoadSysFile's result is true; otherwise it returns the server
    // name read, so a test can tell which save reached which file.
    QString serverIn(const QString& file)
    {
        SetupData data;
        ParmStrings strings;
        return LoadSysFile(file, data, strings) ? QString() : data.ParmSettings[tmdServerName].ParmValue;
    }
    // Null when the main window has no descendant of that name and type.
    template <typename W> W* child(const char* name) { return frm->findChild<W*>(QString::fromLatin1(name)); }
};

// Runs `drive` on the next pop-up menu once it is open (its own event loop running).
class MenuDriver final : public QObject
{
public:
    // Must be constructed before the key that opens the menu, because the filter sees every
    // object's events from construction on.
    explicit MenuDriver(std::function<void(QMenu*)> drive) : m_drive(std::move(drive))
    {
        qApp->installEventFilter(this);
    }
    // Removing the filter keeps later menus in the same test from being driven.
    ~MenuDriver() override { qApp->removeEventFilter(this); }

protected:
    // Runs only for the first QMenu Show event. The call is queued so that it runs inside the
    // menu's own event loop, once the menu is up and takes keys. Assigning nullptr leaves m_drive
    // empty whatever the move left in it, so the driver fires once. Returning false lets the
    // menu's Show go on as normal.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::Show && m_drive) {
            QMetaObject::invokeMethod(
                menu, [menu, drive = std::move(m_drive)] { drive(menu); }, Qt::QueuedConnection);
            m_drive = nullptr;
        }
        return false;
    }

private:
    std::function<void(QMenu*)> m_drive;
};

} // namespace

class TestMainFrmKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // Ctrl+O opens, Ctrl+S saves to the file opened, Ctrl+Shift+S saves under a new name; wherever
    // the focus is, a grid included.
    void standardShortcuts()
    {
        Program p;
        QVERIFY(p.show());
        // With the focus in the parameters grid, the grid must not swallow Ctrl+O or Ctrl+S.
        p.wiring->sysSettings()->parmsGrid()->setFocus();
        const QString opened = p.setupFile("Opened.kvpf", "opened");
        // The fake dialogs answer the next file dialog with this path.
        p.dialogs.setNextFileName(opened);
        p.key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(p.commands->files.CurrentSetupFile, opened);
        QVERIFY(p.frm->RibbonCaption->text().startsWith("Selected File - [Opened.kvpf]"));

        // Changes the data without the window so the file on disk differs from what was opened;
        // serverIn then reads "saved" only if Ctrl+S wrote it.
        p.logic->data.ParmSettings[tmdServerName].ParmValue = "saved";
        p.key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(p.dialogs.fileDialogs.size(), 1); // no dialog: the file opened is written
        QCOMPARE(p.serverIn(opened), QString("saved"));

        const QString other = p.dir.filePath("Other.kvpf");
        p.dialogs.setNextFileName(other);
        p.logic->data.ParmSettings[tmdServerName].ParmValue = "other";
        // Save As asks once, so the count goes from 1 to 2. It writes the new file and leaves the
        // opened one at "saved".
        p.key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(p.dialogs.fileDialogs.size(), 2);
        QCOMPARE(p.dialogs.fileDialogs.last().title, QString("Browse Kelvor Setup File"));
        QCOMPARE(p.serverIn(other), QString("other"));
        QCOMPARE(p.serverIn(opened), QString("saved"));
    }

    // Alt + the underlined letter runs the command of the quick-access bar, the ribbon and the
    // System Settings page, or moves into its group; the captions stay as written.
    void altMnemonics_data()
    {
        // An empty caption marks a radio group: Alt moves the focus into it instead of clicking.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::newRow("File Save") << int(Qt::Key_S) << "FileSaveGMB"
                                   << "File Save";
        QTest::newRow("File Open") << int(Qt::Key_O) << "FileOpenGMB"
                                   << "File Open";
        QTest::newRow("Write To USB Stick") << int(Qt::Key_W) << "USBWriteGB"
                                            << "Write To USB Stick";
        QTest::newRow("USB Stick") << int(Qt::Key_U) << "USBStickRG0"
                                   << "";
        QTest::newRow("IO Names") << int(Qt::Key_N) << "IONameRG0"
                                  << "";
        QTest::newRow("Interconnect  Editor - Grid") << int(Qt::Key_I) << "InterconnectEditorGridGB"
                                                     << "Interconnect  Editor - Grid";
        QTest::newRow("Export Link Data") << int(Qt::Key_E) << "ExportLinkDataGB"
                                          << "Export Link Data";
    }
    void altMnemonics()
    {
        QFETCH(int, key);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        Program p;
        p.chooseStick();
        QVERIFY(p.show());
        int clicks = 0;
        auto* button = p.frm->findChild<QAbstractButton*>(control);
        QVERIFY(button);
        const QString before = button->text();
        if (!caption.isEmpty()) {
            // Only the first 8 characters are compared, "Intercon" for the grid editor. The shown
            // text must carry no '&', since the mnemonic may not appear in the caption.
            QVERIFY(before.startsWith(caption.left(8)) && !before.contains('&'));
            // Clicks are counted only for command buttons; the lambda holds a reference to clicks,
            // which lives until the end of this slot.
            connect(button, &QAbstractButton::clicked, this, [&] { ++clicks; });
        }
        p.key(key, Qt::AltModifier);
        QCOMPARE(button->text(), before);
        if (caption.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), control);
        else
            QCOMPARE(clicks, 1);
        // No file is opened in this test, so Save asks for a name just as Open does: one file
        // dialog each.
        if (control == "FileOpenGMB" || control == "FileSaveGMB")
            QCOMPARE(p.dialogs.fileDialogs.size(), 1);
        // The write runs on a worker, so QTRY waits for the report. The report is built from the
        // same text functions the program uses, with the stick folder under the temporary folder.
        if (control == "USBWriteGB") { // the parameter file is written on a worker
            QTRY_COMPARE(p.dialogs.texts(),
                         QStringList{FirmwareTexts::WrittenReport(
                             "File Copied to USB Stick in " + QDir::toNativeSeparators(p.dir.filePath("stick") + "/"),
                             StickParameterPath(p.dir.filePath("stick") + "/"))});
            // The button is disabled while the write runs, so its return means the worker has
            // ended before the Program is destroyed.
            QTRY_VERIFY(p.frm->USBWriteGB->isEnabled());
        }
        if (control == "ExportLinkDataGB") {
            // The export writes LinkData.txt to the working folder and reports its path with
            // native separators.
            QVERIFY(QFileInfo::exists(p.env.workingFolder + "/LinkData.txt"));
            const QString written = QDir(p.env.workingFolder).absoluteFilePath("LinkData.txt");
            QCOMPARE(p.dialogs.texts(), QStringList{QString::fromLatin1(LinkTexts::FileWritten)
                                                        .arg(QDir::toNativeSeparators(written))});
        }
        if (control == "InterconnectEditorGridGB")
            QVERIFY(p.wiring->ioLink()->isVisible());
        // Closing the link window at the end of each row ends the slot with it shut, whichever
        // button was pressed.
        p.wiring->ioLink()->close();
    }

    // Insert in the names grid does what dragging the name onto the link window does: an output name
    // becomes an output of the links, an input name joins the output of the link grid's current row,
    // with the drop's messages. The names grid's pop-up menu offers it for the block shown.
    void insertLinksTheCurrentName()
    {
        Program p;
        QVERIFY(p.show());
        SysSettingsPage* page = p.wiring->sysSettings();
        QTableView* names = page->namesGrid();
        QAction* command = names->findChild<QAction*>("LinkIONameMNU");
        QVERIFY(command);
        // The same action sits in the names grid's pop-up menu, so the menu and the key share one
        // enabled state and one caption.
        QVERIFY(p.frm->findChild<QMenu*>("IO_NamesSG_PUM")->actions().contains(command));
        QVERIFY(command->isEnabled()); // also while the link window is closed: Insert opens it
        TIOLinkFrm* linkFrm = p.wiring->ioLink();
        QVERIFY(!linkFrm->isVisible());
        QTableView* links = linkFrm->findChild<QTableView*>("IOLinkSG");
        // The main window is activated again and awaited before each key, because the link window
        // may have taken activation and the key must reach the names grid. Column 2 holds the
        // name, the cell the copy test puts on the clipboard.
        const auto insertName = [&](int block, int row) {
            p.frm->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), p.frm.get());
            page->selectBlock(block);
            names->setFocus();
            names->setCurrentIndex(names->model()->index(row, 2));
            QTest::keyClick(names, Qt::Key_Insert);
        };

        // An input name with no output opens the link window but adds nothing to link 8 and shows
        // one message.
        insertName(ioKvIn1, 2);
        QVERIFY(QTest::qWaitForWindowExposed(linkFrm));
        // The action's caption follows the kind of block selected: an input block gives "Add as
        // Input…", an output block gives "Add as Output".
        QCOMPARE(command->text(), QString("Add as Input of the selected Output"));
        QCOMPARE(p.dialogs.texts(), QStringList{"Set an Output first"});
        QVERIFY(p.logic->data.LinkData[8].Input.isEmpty());

        insertName(ioKvOut2, 3);
        QCOMPARE(command->text(), QString("Add as Output"));
        QCOMPARE(p.logic->data.LinkData[8].Output, std::int8_t(8));
        QCOMPARE(links->model()->rowCount(), 2);

        // Makes the first row of the link grid current, so the input names that follow join that
        // row's output.
        links->setCurrentIndex(links->model()->index(0, 4));
        insertName(ioKvIn1, 2);
        // Row r of the input block gives InputNumber(ioKvIn1, r - 1): row 2 gives 1 and row 5
        // gives 4. Both are added in the order inserted.
        insertName(ioKvIn1, 5);
        QCOMPARE(p.logic->data.LinkData[8].Input,
                 (QList<std::uint8_t>{std::uint8_t(InputNumber(ioKvIn1, 1)), std::uint8_t(InputNumber(ioKvIn1, 4))}));
        // Still one message, from the first insert: the later inserts showed none.
        QCOMPARE(p.dialogs.texts(), QStringList{"Set an Output first"});

        insertName(ioKelvor140, 2); // the main board's names are no links, as in a drop
        QVERIFY(!command->isEnabled());
        QCOMPARE(links->model()->rowCount(), 3);
        // With the window closed, Insert on an output name opens it again and still makes the
        // link.
        linkFrm->close();
        QTRY_VERIFY(!linkFrm->isVisible());
        insertName(ioKvOut1, 1);
        QVERIFY(linkFrm->isVisible());
        QCOMPARE(p.logic->data.LinkData[0].Output, std::int8_t(0));
    }

    // Ctrl+C on a name and Ctrl+V on the link grid do what a drag from the one onto the other does;
    // other text pasted there is no name and changes nothing.
    void copiedNamePastesIntoTheLinks()
    {
        Program p;
        QVERIFY(p.show());
        SysSettingsPage* page = p.wiring->sysSettings();
        QTableView* names = page->namesGrid();
        // Opens the link window with the page's own button, then waits until it is shown, since
        // paste needs it.
        page->interconnectEditorButton()->click();
        TIOLinkFrm* linkFrm = p.wiring->ioLink();
        QVERIFY(QTest::qWaitForWindowExposed(linkFrm));
        QTableView* links = linkFrm->findChild<QTableView*>("IOLinkSG");
        const auto copyName = [&](int block, int row) {
            p.frm->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), p.frm.get());
            page->selectBlock(block);
            names->setFocus();
            names->setCurrentIndex(names->model()->index(row, 2));
            QTest::keySequence(names, QKeySequence::Copy);
        };
        // Paste needs the link window active and its grid focused, the way a user would switch
        // windows before Ctrl+V.
        const auto paste = [&] {
            linkFrm->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), linkFrm);
            links->setFocus();
            QTest::keySequence(links, QKeySequence::Paste);
        };

        copyName(ioKvOut2, 3);
        // The clipboard holds exactly the name cell's text.
        QCOMPARE(QApplication::clipboard()->text(), names->model()->index(3, 2).data().toString());
        paste();
        QCOMPARE(p.logic->data.LinkData[8].Output, std::int8_t(8));
        copyName(ioKvIn1, 2);
        paste();
        QCOMPARE(p.logic->data.LinkData[8].Input, QList<std::uint8_t>{std::uint8_t(InputNumber(ioKvIn1, 1))});

        // Text that did not come from the names grid: the grid keeps its two rows and no message
        // is shown.
        QApplication::clipboard()->setText("Input #1.2");
        paste();
        QCOMPARE(links->model()->rowCount(), 2);
        QVERIFY(p.dialogs.shown.isEmpty());
        linkFrm->close();
    }

    // The drop-down parts of "File Save" and "File Open" open from the keyboard, and their entries
    // run from it.
    void dropDownsOpenFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("File Save, F4") << "FileSaveGMB" << int(Qt::Key_F4);
        QTest::newRow("File Save, Down") << "FileSaveGMB" << int(Qt::Key_Down);
        // The Alt modifier for File Open is added at the key press below, not taken from this row.
        QTest::newRow("File Open, Alt+Down") << "FileOpenGMB" << int(Qt::Key_Down);
    }
    void dropDownsOpenFromTheKeyboard()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        Program p;
        QVERIFY(p.show());
        // Gives link 3 a link, so that clearing it by "New Data File..." can be seen.
        p.logic->data.LinkData[3] = {{1}, 3, 0, 0, 0};
        auto* tool = p.child<QToolButton>(qPrintable(button));
        tool->setFocus();
        QMenu* shown = nullptr;
        QStringList entries;
        // Records the entries without separators, then presses Down two times for Save and three
        // for Open, meant to end on "Save As.." and on "New Data File...", and runs it with
        // Return.
        MenuDriver driver([&](QMenu* menu) {
            shown = menu;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text();
            // Down to "Save As.." or to "New Data File...", then Enter, as the user would.
            for (int step = 0; step < (button == "FileSaveGMB" ? 2 : 3); ++step)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The menu's event loop runs inside this call; the driver closes the menu with Return
        // before it returns, so shown is already set.
        QTest::keyClick(tool, Qt::Key(key), button == "FileOpenGMB" ? Qt::AltModifier : Qt::NoModifier);
        QVERIFY(shown);
        QCOMPARE(shown, tool->menu());
        if (button == "FileSaveGMB") {
            // "&Save As.." keeps its ampersand in text(), unlike the other entries.
            QCOMPARE(entries, (QStringList{"Save", "&Save As..", "New Data File...", "Close File (No Save)"}));
            QCOMPARE(p.dialogs.fileDialogs.size(), 1); // "Save As.." asked for a name
            QCOMPARE(p.dialogs.fileDialogs.last().title, QString("Browse Kelvor Setup File"));
        } else {
            QCOMPARE(entries, (QStringList{"File Open", "ReOpen", "New Data File..."}));
            QVERIFY(!p.logic->data.LinkData[3].isLink()); // "New Data File..." cleared the links
        }
    }

    // Ctrl+Tab and Ctrl+PgDn step through the pages that can be shown, the hidden Kelvor-180 page
    // skipped, also with the focus in a grid; Ctrl+Shift+Tab and Ctrl+PgUp step back.
    void pageTabsSwitch_data()
    {
        // The rows fix the order System Settings, Kelvor-140, (hidden Kelvor-180), Kelvor In, …,
        // Kelvor Out, eMail, wrapping at both ends: Ctrl+Tab from Kelvor-140 lands on Kelvor In.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        QTest::newRow("Ctrl+Tab") << int(pgSysSettings) << int(Qt::Key_Tab) << int(Qt::ControlModifier)
                                  << int(pgKelvor140);
        QTest::newRow("Ctrl+Tab past Kelvor-180")
            << int(pgKelvor140) << int(Qt::Key_Tab) << int(Qt::ControlModifier) << int(pgKelvorIn);
        QTest::newRow("Ctrl+PgDn") << int(pgKelvorOut) << int(Qt::Key_PageDown) << int(Qt::ControlModifier)
                                   << int(pgEMail);
        QTest::newRow("Ctrl+PgUp back past Kelvor-180")
            << int(pgKelvorIn) << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << int(pgKelvor140);
        // Ctrl+Shift+Tab arrives as Key_Backtab with Shift held, so the row sends that key.
        QTest::newRow("Ctrl+Shift+Tab round") << int(pgSysSettings) << int(Qt::Key_Backtab)
                                              << int(Qt::ControlModifier | Qt::ShiftModifier) << int(pgEMail);
        QTest::newRow("Ctrl+Tab round") << int(pgEMail) << int(Qt::Key_Tab) << int(Qt::ControlModifier)
                                        << int(pgSysSettings);
    }
    void pageTabsSwitch()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        Program p;
        QVERIFY(p.show());
        p.frm->activatePage(tMainPage(from));
        // Starting in the names grid proves that a grid does not take Ctrl+Tab for itself.
        if (from == pgSysSettings)
            p.wiring->sysSettings()->namesGrid()->setFocus();
        p.key(key, Qt::KeyboardModifiers(modifiers));
        // The pager index is compared with the page number, so the hidden page keeps its index in
        // the pager.
        QCOMPARE(p.frm->AdvPager->currentIndex(), to);
        QCOMPARE(p.logic->activePage(), tMainPage(to));
    }

    // Without a stick, the eMail page starts in the folder of the setup file opened, where the files
    // of that crane are; a folder chosen on the page is where it starts the next time.
    void theMailPageStartsInTheSetupFilesFolder()
    {
        Program p;
        QVERIFY(p.show());
        QVERIFY(QDir(p.dir.path()).mkpath("cranes"));
        // The "cranes" folder must exist before the file is written into it.
        const QString opened = p.setupFile("cranes/Crane7.kvpf", "crane7");
        p.dialogs.setNextFileName(opened);
        p.key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(p.commands->files.CurrentSetupFile, opened);
        p.wiring->sysSettings()->namesGrid()->setFocus();
        // From System Settings, Ctrl+Shift+Tab wraps round to the eMail page, as in
        // pageTabsSwitch.
        p.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(p.logic->activePage(), pgEMail);
        QCOMPARE(p.commands->mail.files.folder(), QFileInfo(opened).path());

        QVERIFY(QDir(p.dir.path()).mkpath("reports"));
        // Calls the handler directly with the folder the page would report.
        p.commands->mail.folderChosen(p.dir.filePath("reports"));
        // Leaves the page and comes back, so the chosen folder must survive a new start of the
        // page over the opened file's folder.
        p.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(p.logic->activePage(), pgSysSettings);
        p.wiring->sysSettings()->namesGrid()->setFocus();
        p.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(p.commands->mail.files.folder(), p.dir.filePath("reports"));
    }

    // Tab leaves every grid and list of the pages for the next control.
    void tabLeavesEveryGrid_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::newRow("parameters") << int(pgSysSettings) << "ParmsSG";
        QTest::newRow("IO names") << int(pgSysSettings) << "IO_NamesSG";
        QTest::newRow("Kelvor-140 catalogue") << int(pgKelvor140) << "FilesonPCSG";
        QTest::newRow("mail folders") << int(pgEMail) << "DirectoryListBox";
        QTest::newRow("mail files") << int(pgEMail) << "CheckFileListBox";
    }
    void tabLeavesEveryGrid()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        Program p;
        QVERIFY(p.show());
        p.frm->activatePage(tMainPage(page));
        auto* view = p.frm->page(tMainPage(page))->findChild<QAbstractItemView*>(grid);
        QVERIFY(view);
        view->setFocus();
        // A current cell, as a click would leave, must not keep Tab inside the view.
        view->setCurrentIndex(view->model()->index(0, 0));
        QVERIFY(view->hasFocus());
        p.key(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != view);
        // The focus may not be in a cell editor or other child of the view either.
        QVERIFY(!view->isAncestorOf(QApplication::focusWidget()));
    }

    // Tab alone walks through every control of the System Settings page and of the mail page.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("System Settings") << int(pgSysSettings)
                                         << QStringList{"FileSaveGMB",      "FileOpenGMB",
                                                        "USBWriteGB",       "SerialNumberEdit",
                                                        "USBStickRG0",      "ParmsSG",
                                                        "IONameRG0",        "InterconnectEditorGridGB",
                                                        "ExportLinkDataGB", "IO_NamesSG"};
        QTest::newRow("eMail Files") << int(pgEMail)
                                     << QStringList{"FileSaveGMB",      "FileOpenGMB",          "DriveComboBox",
                                                    "DirectoryListBox", "CheckFileListBox",     "FileTypeCB0",
                                                    "FileTypeCB2",      "MailRecipientListCG0", "eMailNoteMemo"};
    }
    void tabReachesEveryControl()
    {
        QFETCH(int, page);
        QFETCH(QStringList, controls);
        Program p;
        // With a stick chosen the write button is enabled and can take the focus.
        p.chooseStick();
        QVERIFY(p.show());
        p.frm->activatePage(tMainPage(page));
        p.child<QToolButton>("FileSaveGMB")->setFocus();
        QStringList reached;
        // Eighty presses are enough to go round the chain; the order is not checked, only that
        // each listed control is reached. The focus must never be null here, since objectName is
        // read from it.
        for (int step = 0; step < 80; ++step) {
            reached << QApplication::focusWidget()->objectName();
            p.key(Qt::Key_Tab);
        }
        for (const QString& control : controls)
            QVERIFY2(reached.contains(control), qPrintable(control + " not in " + reached.join(", ")));
    }

    // Through the window: a setup file that does not read leaves the caption, the "ReOpen" menu and
    // the stored browse folder as they were.
    void failedOpenLeavesTheWindowAsItWas()
    {
        Program p;
        QVERIFY(p.show());
        const QString good = p.setupFile("Good.kvpf", "good");
        p.dialogs.setNextFileName(good);
        p.key(Qt::Key_O, Qt::ControlModifier);
        const QString caption = p.frm->RibbonCaption->text();
        QVERIFY(caption.startsWith("Selected File - [Good.kvpf]"));
        // Kept before the failed open, to show it is not replaced by the broken file's folder.
        const QVariant browse = p.info.ReturnVariable(ivBROWSEBASEPATH);
        // The broken file lives in another folder, so a changed browse folder would show.
        QTemporaryDir elsewhere;
        const QString broken = elsewhere.filePath("broken.kvpf");
        // KFM_TEST_DATA must name the folder of test data; without it the copy fails.
        QVERIFY(QFile::copy(qEnvironmentVariable("KFM_TEST_DATA") + "/SetupCutInLinkGroup.kvpf", broken));
        p.dialogs.setNextFileName(broken);
        p.key(Qt::Key_O, Qt::ControlModifier);
        // One message is shown, carrying the reason.
        QCOMPARE(p.dialogs.shown.size(), 1); // the reason it did not read
        QCOMPARE(p.frm->RibbonCaption->text(), caption);
        QCOMPARE(p.info.ReturnVariable(ivBROWSEBASEPATH), browse);
        QStringList reOpen;
        for (QAction* entry : p.frm->mnuReOpenSystemFile->actions())
            reOpen << entry->text();
        // The ReOpen menu lists only the file that read; the broken one is not added.
        QCOMPARE(reOpen, QStringList{good});
    }
};

int main(int argc, char** argv)
{
    // The application is built before the test object, so every widget the slots create has one.
    KfmApplication app(argc, argv);
    TestMainFrmKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestMainFrmKeyboard.moc"
