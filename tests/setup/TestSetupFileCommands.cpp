/*
 * Tests SetupFileCommands, the logic behind the window's file menu: open through a dialog, a given
 * path or the recent list, save, save-as and new data. Fixture wires one SetupFileCommands to
 * shared SetupData, ParmStrings, tInfo settings, RecentFiles and fake dialogs, and records each
 * hook call in order in calls. Each test then checks which dialogs and messages were shown, which
 * signals fired and what was written. It also checks CurrentSetupFile, ListPathFileName, the
 * stored browse folder and the recent list. Several tests require a failed open or a refused save
 * to leave all of these as they were.
 */
#include "SetupTestData.h"
#include "fakes/FakeDialogs.h"
#include "fakes/TestSettings.h"
#include "setup/RecentFiles.h"
#include "setup/SetupFileCommands.h"
#include "shell/tInfo.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kfm;
using namespace kfm::test;

namespace {

// One main window's worth of setup state, wired as the window wires it.
struct Fixture
{
    QTemporaryDir dir;
    TestSettings settings;
    FakeDialogs dialogs;
    // Built on the fake dialogs and the test settings, so stored variables such as the browse
    // folder stay inside the test.
    tInfo info{dialogs, settings.opener()};
    SetupData data;
    ParmStrings strings;
    RecentFiles recent;
    QString docs;
    QString work;
    QStringList calls;
    // Declared last because members are built in declaration order: commands takes references to
    // data, strings, info, dialogs and recent, and copies of docs and work, so all of them must
    // already be built.
    SetupFileCommands commands;

    Fixture()
        : docs(dir.filePath("docs")), work(dir.filePath("work")),
          commands(data, strings, info, dialogs, recent, docs, work, hooks())
    {
        // The documents and working folders start empty; tests add the catalogue subfolders they
        // need.
        QDir().mkpath(docs);
        QDir().mkpath(work);
        info.RegPath = "\\software\\Kelvor\\KelvorFirmwareManager";
        recent.bind(info);
        recent.setSection("Sys_MRU");
        // Gives the names their defaults before any command runs, as a fresh window has.
        ClearData(data);
    }

    SetupFileCommands::Hooks hooks()
    {
        // Each hook appends a tag, so a test can check which hooks ran and in what order.
        SetupFileCommands::Hooks h;
        h.takeFirstStick = [this] { calls << "stick"; };
        h.redisplayLinks = [this] { calls << "links"; };
        h.dataRead = [this] { calls << "read"; };
        h.clearCurrentBlockChecks = [this] { calls << "checks"; };
        h.firmwareEntryChosen = [this](const QString& f) { calls << "firmware " + f; };
        return h;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A setup file whose server name tells it apart.
    QString makeFile(const QString& name, const QString& server)
    {
        SetupData d;
        ClearData(d);
        d.ParmSettings[tmdServerName].ParmValue = server;
        ParmStrings s;
        CreateStringListData(d, s);
        const QString file = path(name);
        if (const Expected<> written = WriteParmStrings(file, s); !written)
            qFatal("the test could not write %s: %s", qPrintable(file), qPrintable(written.error()));
        return file;
    }
    QString serverIn(const QString& file)
    {
        SetupData d;
        ParmStrings s;
        // LoadSysFile's result is true when it holds an error, so an unreadable file gives
        // "<unreadable>" instead of a server name.
        return LoadSysFile(file, d, s) ? QString("<unreadable>") : d.ParmSettings[tmdServerName].ParmValue;
    }
};

} // namespace

class TestSetupFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void openReadsTheFileAndRemembersIt()
    {
        Fixture f;
        const QString file = f.makeFile("Crane.kvpf", "smtp.one");
        QSignalSpy caption(&f.commands, &SetupFileCommands::captionChanged);
        f.dialogs.setNextFileName(file);
        // The fake dialog returns the name set above, as if the user had chosen it.
        QVERIFY(f.commands.BrowseSetupFile());
        const FileDialogSetup& shown = f.dialogs.fileDialogs.at(0);
        QCOMPARE(shown.title, QString("Browse Kelvor Setup File"));
        QCOMPARE(shown.filter, QString("Kelvor Setup File (*.kvpf)"));
        QCOMPARE(shown.fileName, QString());
        // With no stored browse folder and no catalogue folder, the dialog starts in the documents
        // folder.
        QCOMPARE(shown.folder, f.docs);
        QCOMPARE(f.data.ParmSettings[tmdServerName].ParmValue, QString("smtp.one"));
        QCOMPARE(f.commands.CurrentSetupFile, file);
        const QString folder = QDir::toNativeSeparators(f.dir.path() + "/");
        // The folder is kept in native separators with a trailing separator, both as the list path
        // and as the stored browse folder.
        QCOMPARE(f.commands.ListPathFileName, folder);
        QCOMPARE(f.info.ReturnVariable(ivBROWSEBASEPATH).toString(), folder);
        QCOMPARE(f.recent.entries(), QStringList{file});
        QCOMPARE(caption.last().at(0).toString(), "Selected File - [Crane.kvpf] from Path [" + folder + "]");
        // A successful open runs the hooks in this order: stick first, then data read, then link
        // redisplay.
        QCOMPARE(f.calls, (QStringList{"stick", "read", "links"}));
        // A successful open shows no message box.
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // A file named on the command line or dropped on the window opens as File Open opens it, without
    // the dialog; a name relative to the current folder is remembered whole.
    void aGivenFileOpensAsFileOpenDoes()
    {
        Fixture f;
        const QString file = f.makeFile("Crane7.kvpf", "smtp.seven");
        QSignalSpy caption(&f.commands, &SetupFileCommands::captionChanged);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.dir.path()));
        const bool opened = f.commands.OpenGivenFile("Crane7.kvpf");
        // The current folder is restored before any check, because a failing QVERIFY returns at
        // once and would leave it changed for later tests.
        QDir::setCurrent(before);
        QVERIFY(opened);
        QVERIFY(f.dialogs.fileDialogs.isEmpty());
        QCOMPARE(f.data.ParmSettings[tmdServerName].ParmValue, QString("smtp.seven"));
        // The relative name is stored resolved against the current folder, as a full path.
        QCOMPARE(f.commands.CurrentSetupFile, file);
        QCOMPARE(f.recent.entries(), QStringList{file});
        const QString folder = QDir::toNativeSeparators(f.dir.path() + "/");
        QCOMPARE(f.info.ReturnVariable(ivBROWSEBASEPATH).toString(), folder);
        QCOMPARE(caption.last().at(0).toString(), "Selected File - [Crane7.kvpf] from Path [" + folder + "]");
        QCOMPARE(f.calls, (QStringList{"stick", "read", "links"}));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    void openingTwiceLeavesOneEntryOnTop()
    {
        Fixture f;
        const QString a = f.makeFile("A.kvpf", "a");
        const QString b = f.makeFile("B.kvpf", "b");
        for (const QString& file : {a, b, a}) {
            f.dialogs.setNextFileName(file);
            QVERIFY(f.commands.BrowseSetupFile());
        }
        // The list holds each file once, newest first: opening A again moves it back to the top.
        QCOMPARE(f.recent.entries(), (QStringList{a, b}));
    }

    void startingFolder_data()
    {
        QTest::addColumn<bool>("browsePath");
        QTest::addColumn<bool>("docsCatalogue");
        QTest::addColumn<bool>("workCatalogue");
        QTest::addColumn<QString>("expected");
        // The search order is: the stored browse folder if it exists, then the documents
        // catalogue, then the working catalogue, then documents, then home. A stored folder that
        // is gone is skipped.
        QTest::newRow("setting first") << true << true << true << "setting";
        QTest::newRow("documents catalogue") << false << true << true << "docs/KelvorFirmwareManager/Kelvor140_mf";
        QTest::newRow("working catalogue") << false << false << true << "work/Kelvor140_mf";
        QTest::newRow("documents") << false << false << false << "docs";
        QTest::newRow("stored folder gone") << true << false << true << "work/Kelvor140_mf";
        QTest::newRow("nothing exists") << false << false << false << "<home>";
    }
    void startingFolder()
    {
        QFETCH(bool, browsePath);
        QFETCH(bool, docsCatalogue);
        QFETCH(bool, workCatalogue);
        QFETCH(QString, expected);
        Fixture f;
        if (browsePath) {
            f.info.SetVariable(ivBROWSEBASEPATH, f.path("setting"));
            // The stored folder is created only where it should win, so "stored folder gone"
            // stores a path that does not exist.
            if (expected == "setting")
                QDir().mkpath(f.path("setting"));
        }
        if (docsCatalogue)
            QDir().mkpath(f.path("docs/KelvorFirmwareManager/Kelvor140_mf"));
        if (workCatalogue)
            QDir().mkpath(f.path("work/Kelvor140_mf"));
        if (expected == "<home>") // a fresh account: not even the documents folder exists
            QDir(f.docs).removeRecursively();
        const QString folder = expected == "<home>" ? QDir::homePath() : f.path(expected);
        QCOMPARE(f.commands.startingFolder(), folder);
        // Save-as and open must both start in the chosen folder with no file name filled in.
        f.commands.FileSaveAsMNUClick();
        QCOMPARE(f.dialogs.fileDialogs.last().folder, folder);
        QCOMPARE(f.dialogs.fileDialogs.last().fileName, QString());
        f.commands.BrowseSetupFile();
        QCOMPARE(f.dialogs.fileDialogs.last().folder, folder);
        QCOMPARE(f.dialogs.fileDialogs.last().fileName, QString());
    }

    void cancelledOpenForgetsTheFile()
    {
        Fixture f;
        const QString file = f.makeFile("Crane.kvpf", "smtp.one");
        f.dialogs.setNextFileName(file);
        QVERIFY(f.commands.BrowseSetupFile());
        QSignalSpy path(&f.commands, &SetupFileCommands::openDialogPathChanged);
        QVERIFY(!f.commands.BrowseSetupFile()); // cancelled
        // A cancelled open forgets the current file and reports an empty path, so the next save
        // cannot write to the last file opened.
        QCOMPARE(path.last().at(0).toString(), QString());
        QVERIFY(f.commands.CurrentSetupFile.isEmpty());
        f.data.ParmSettings[tmdServerName].ParmValue = "changed";
        const auto outcome = f.commands.SaveFileGBClick(); // asks for a name, cancelled again
        QCOMPARE(outcome.result, SetupFileCommands::SaveResult::Cancelled);
        // Three dialogs: the first open, the cancelled open, and the name dialog of the save.
        QCOMPARE(f.dialogs.fileDialogs.size(), 3);
        // The file opened earlier must still hold what it held.
        QCOMPARE(f.serverIn(file), QString("smtp.one"));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // Without a current file a save is a save-as that keeps its name: the file gets the setup file's
    // suffix, so File Open lists it, and the next save writes to it without asking again.
    void saveWithoutFileAsksAsSaveAsAndKeepsTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // kvpf is added unless the name already ends in it, in any case; "crane.7" keeps its ".7"
        // and gains ".kvpf".
        QTest::newRow("no suffix") << "crane7"
                                   << "crane7.kvpf";
        QTest::newRow("other suffix") << "crane.7"
                                      << "crane.7.kvpf";
        QTest::newRow("setup suffix") << "Crane.KVPF"
                                      << "Crane.KVPF";
    }
    void saveWithoutFileAsksAsSaveAsAndKeepsTheName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Fixture f;
        QSignalSpy caption(&f.commands, &SetupFileCommands::captionChanged);
        f.data.ParmSettings[tmdServerName].ParmValue = "first";
        f.dialogs.setNextFileName(f.path(typed));
        const auto outcome = f.commands.SaveFileGBClick();
        QCOMPARE(outcome.result, SetupFileCommands::SaveResult::Written);
        QCOMPARE(outcome.fileName, f.path(written));
        const FileDialogSetup& shown = f.dialogs.fileDialogs.at(0);
        QCOMPARE(shown.title, QString("Browse Kelvor Setup File"));
        QCOMPARE(shown.filter, QString("Kelvor Setup File (*.kvpf)"));
        // The default suffix is given to the dialog as well.
        QCOMPARE(shown.defaultSuffix, QString("kvpf"));
        QCOMPARE(f.serverIn(f.path(written)), QString("first"));
        QCOMPARE(f.commands.CurrentSetupFile, f.path(written));
        QCOMPARE(caption.last().at(0).toString(),
                 "Selected File - [" + written + "] from Path [" + QDir::toNativeSeparators(f.dir.path() + "/") + "]");
        QCOMPARE(f.recent.entries(), QStringList{f.path(written)});

        f.data.ParmSettings[tmdServerName].ParmValue = "second";
        QCOMPARE(f.commands.SaveFileGBClick().result, SetupFileCommands::SaveResult::Written);
        // The name chosen by the first save is now the current file, so the second save writes
        // there without a dialog.
        QCOMPARE(f.dialogs.fileDialogs.size(), 1); // not asked again
        QCOMPARE(f.serverIn(f.path(written)), QString("second"));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // The save-as question guards an existing file also for a save without a current file.
    void saveWithoutFileAsksBeforeOverwriting()
    {
        Fixture f;
        const QString existing = f.makeFile("Old.kvpf", "old");
        f.data.ParmSettings[tmdServerName].ParmValue = "new";
        // The typed "Old" becomes Old.kvpf, which exists, so the overwrite question appears;
        // Cancel gives "File Not Saved!".
        f.dialogs.setNextFileName(f.path("Old"));
        f.dialogs.setNextAnswer(Cancel);
        QCOMPARE(f.commands.SaveFileGBClick().result, SetupFileCommands::SaveResult::Cancelled);
        QCOMPARE(f.dialogs.texts(), (QStringList{"Note: File Exists! - Press OK to Overwrite", "File Not Saved!"}));
        QCOMPARE(f.serverIn(existing), QString("old"));
        // A refused save leaves no current file.
        QVERIFY(f.commands.CurrentSetupFile.isEmpty());
    }

    void saveAsThenSaveWritesTheOpenedFile()
    {
        Fixture f;
        const QString first = f.makeFile("First.kvpf", "first");
        f.dialogs.setNextFileName(first);
        QVERIFY(f.commands.BrowseSetupFile());
        QSignalSpy caption(&f.commands, &SetupFileCommands::captionChanged);
        f.data.ParmSettings[tmdServerName].ParmValue = "save-as";
        const QString second = f.path("Second.kvpf");
        f.dialogs.setNextFileName(second);
        // Save-as writes a copy: the current file, the caption and the recent list stay with the
        // file that was opened.
        QCOMPARE(f.commands.FileSaveAsMNUClick().result, SetupFileCommands::SaveResult::Written);
        f.data.ParmSettings[tmdServerName].ParmValue = "saved";
        QCOMPARE(f.commands.SaveFileGBClick().result, SetupFileCommands::SaveResult::Written);
        // The plain save after save-as writes to the opened file, not to the copy.
        QCOMPARE(f.serverIn(first), QString("saved"));
        QCOMPARE(f.serverIn(second), QString("save-as"));
        QCOMPARE(f.commands.CurrentSetupFile, first);
        QCOMPARE(f.recent.entries(), QStringList{first});
        QCOMPARE(caption.count(), 0);
        QCOMPARE(f.info.ReturnVariable(ivBROWSEBASEPATH).toString(), QDir::toNativeSeparators(f.dir.path() + "/"));
    }

    // What the window's title and its save-before-exit question follow: the file that is current, and
    // each moment the setup becomes what a file holds.
    void storedAndCurrentFileAreReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("stored");
        // stored counts setupStored signals; current is the name both in CurrentSetupFile and in
        // the last currentFileChanged.
        QTest::addColumn<QString>("current"); // file name, "" for none
        QTest::newRow("open") << "open" << 1 << "Crane.kvpf";
        QTest::newRow("open cancelled") << "cancel" << 0 << "";
        QTest::newRow("open unreadable") << "broken" << 0 << "";
        QTest::newRow("re-open") << "reopen" << 1 << "Crane.kvpf";
        QTest::newRow("save without file") << "save" << 1 << "Named.kvpf";
        // With no file open, save-as writes and counts as stored, but leaves no current file.
        QTest::newRow("save as") << "saveas" << 1 << "";
        QTest::newRow("save as refused") << "saveas-cancel" << 0 << "";
        // New data counts once as stored while no file is current.
        QTest::newRow("new data file") << "new" << 1 << "";
    }
    void storedAndCurrentFileAreReported()
    {
        QFETCH(QString, command);
        QFETCH(int, stored);
        QFETCH(QString, current);
        Fixture f;
        const QString crane = f.makeFile("Crane.kvpf", "one");
        const QString broken = f.path("Broken.kvpf");
        // An empty file, which the reader refuses.
        QFile(broken).open(QIODevice::WriteOnly);
        f.makeFile("Existing.kvpf", "old");
        QSignalSpy storedSpy(&f.commands, &SetupFileCommands::setupStored);
        QSignalSpy currentSpy(&f.commands, &SetupFileCommands::currentFileChanged);
        if (command == "open" || command == "broken")
            f.dialogs.setNextFileName(command == "open" ? crane : broken);
        if (command == "open" || command == "cancel" || command == "broken")
            f.commands.BrowseSetupFile();
        if (command == "reopen")
            f.commands.adpMRUFilesClick(crane);
        if (command == "save" || command == "saveas") {
            f.dialogs.setNextFileName(f.path("Named"));
            // Only the side effect is wanted; both branches give the same outcome type.
            command == "save" ? f.commands.SaveFileGBClick() : f.commands.FileSaveAsMNUClick();
        }
        if (command == "saveas-cancel") {
            f.dialogs.setNextFileName(f.path("Existing.kvpf"));
            // The fake takes the question's default answer when none is set, and that default is
            // Cancel.
            f.commands.FileSaveAsMNUClick(); // the overwrite question takes its default, Cancel
        }
        if (command == "new")
            f.commands.NewCraneFile1Click();
        QCOMPARE(storedSpy.count(), stored);
        QCOMPARE(QFileInfo(f.commands.CurrentSetupFile).fileName(), current);
        // With no currentFileChanged signal, the last reported name counts as empty, which must
        // then match an empty current file.
        const QString lastReported = currentSpy.isEmpty() ? QString() : currentSpy.last().at(0).toString();
        QCOMPARE(QFileInfo(lastReported).fileName(), current);
    }

    void saveAsOntoAnExistingFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("OK overwrites") << int(Ok) << "new";
        QTest::newRow("Cancel keeps") << int(Cancel) << "old";
        // No answer is set, so the question's default button decides.
        QTest::newRow("default keeps") << int(NoButton) << "old";
    }
    void saveAsOntoAnExistingFile()
    {
        QFETCH(int, answer);
        QFETCH(QString, expected);
        Fixture f;
        const QString file = f.makeFile("Existing.kvpf", "old");
        f.data.ParmSettings[tmdServerName].ParmValue = "new";
        f.dialogs.setNextFileName(file);
        if (answer != NoButton)
            f.dialogs.setNextAnswer(static_cast<MsgButton>(answer));
        f.commands.FileSaveAsMNUClick();
        QCOMPARE(f.dialogs.shown.at(0).text, QString("Note: File Exists! - Press OK to Overwrite"));
        QCOMPARE(f.dialogs.shown.at(0).buttons, MsgButtons(Ok | Cancel));
        // Cancel is the default, so a dismissed question never overwrites.
        QCOMPARE(f.dialogs.shown.at(0).defaultButton, Cancel);
        QCOMPARE(f.serverIn(file), expected);
        // "File Not Saved!" follows exactly the answers that keep the old file.
        QCOMPARE(f.dialogs.texts().contains("File Not Saved!"), expected == "old");
    }

    void unwritableFileIsReported_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("save") << false;
        QTest::newRow("save as") << true;
    }
    void unwritableFileIsReported()
    {
        QFETCH(bool, saveAs);
        Fixture f;
        const QString blocker = f.makeFile("NotAFolder.kvpf", "x");
        // A path beneath a regular file cannot be created, so the write fails in both save forms.
        const QString target = blocker + "/Crane.kvpf"; // its folder is a file
        f.dialogs.setNextFileName(target);
        const auto outcome = saveAs ? f.commands.FileSaveAsMNUClick() : f.commands.SaveFileGBClick();
        QCOMPARE(outcome.result, SetupFileCommands::SaveResult::Failed);
        // The outcome still names the target it failed to write.
        QCOMPARE(outcome.fileName, target);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.at(0).kind, MsgKind::Error);
        // One error box, naming the target in native separators.
        QVERIFY(f.dialogs.shown.at(0).text.contains(QDir::toNativeSeparators(target)));
    }

    void unreadableFileChangesNothing_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("open") << false;
        QTest::newRow("re-open") << true;
    }
    void unreadableFileChangesNothing()
    {
        QFETCH(bool, reopen);
        Fixture f;
        const QString good = f.makeFile("Good.kvpf", "good");
        f.dialogs.setNextFileName(good);
        QVERIFY(f.commands.BrowseSetupFile());
        const QString before = snapshot(f.data);
        const QString broken = dataFile("SetupCutInLinkGroup.kvpf");
        f.calls.clear();
        if (reopen) {
            QVERIFY(!f.commands.adpMRUFilesClick(broken));
        } else {
            f.dialogs.setNextFileName(broken);
            QVERIFY(!f.commands.BrowseSetupFile());
        }
        QCOMPARE(snapshot(f.data), before);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QVERIFY(f.dialogs.shown.at(0).text.contains(broken));
        QVERIFY(f.dialogs.shown.at(0).text.contains("line 103"));
        // The read hook must not run for a file that did not load.
        QVERIFY(!f.calls.contains("read"));
        QVERIFY(f.commands.CurrentSetupFile.isEmpty()); // a save must not write over the broken file
        f.commands.SaveFileGBClick();
        // The save asks for a name. On re-open the dialogs are the first open and the save, 2; on
        // open, the failed open makes it 3.
        QCOMPARE(f.dialogs.fileDialogs.size(), reopen ? 2 : 3);
    }

    // The window's open shares the reader's refusal of what is no regular file: a FIFO must not block it.
    void openRefusesAFifo()
    {
        Fixture f;
        const QString fifo = f.path("pipe.kvpf");
#ifdef Q_OS_WIN
        QSKIP("Windows has no FIFOs among its files");
#else
        QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
#endif
        const QString before = snapshot(f.data);
        f.dialogs.setNextFileName(fifo);
        // Refused before any read, so opening a FIFO with no writer cannot block.
        QVERIFY(!f.commands.BrowseSetupFile());
        QCOMPARE(snapshot(f.data), before);
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.at(0).kind, MsgKind::Error);
        QVERIFY2(f.dialogs.shown.at(0).text.contains("not a regular file"), qPrintable(f.dialogs.shown.at(0).text));
        QVERIFY(!f.calls.contains("read"));
        QVERIFY(f.commands.CurrentSetupFile.isEmpty());
    }

    // A file that does not read leaves the window as it was: the caption, the folder, the stored
    // browse folder and the recent list go on showing the file that is loaded.
    void failedOpenLeavesTheWindowAsItWas_data()
    {
        // Each way of opening is tried with a file that does not read and with one that is
        // missing.
        QTest::addColumn<int>("how"); // 0: File Open, 1: ReOpen, 2: given (command line, dropped)
        QTest::addColumn<QString>("name");
        QTest::newRow("open, broken") << 0 << "SetupCutInLinkGroup.kvpf";
        QTest::newRow("open, gone") << 0 << "<missing>";
        QTest::newRow("re-open, broken") << 1 << "SetupCutInLinkGroup.kvpf";
        QTest::newRow("re-open, gone") << 1 << "<missing>";
        QTest::newRow("given, broken") << 2 << "SetupCutInLinkGroup.kvpf";
        QTest::newRow("given, gone") << 2 << "<missing>";
    }
    void failedOpenLeavesTheWindowAsItWas()
    {
        QFETCH(int, how);
        QFETCH(QString, name);
        Fixture f;
        const QString good = f.makeFile("Good.kvpf", "good");
        f.dialogs.setNextFileName(good);
        QVERIFY(f.commands.BrowseSetupFile());
        const QString folder = f.commands.ListPathFileName;
        const QString browse = f.info.ReturnVariable(ivBROWSEBASEPATH).toString();
        const QStringList recent = f.recent.entries();
        QSignalSpy caption(&f.commands, &SetupFileCommands::captionChanged);

        // Another folder, so a changed list path or browse folder would be seen.
        QTemporaryDir elsewhere; // another folder, so a changed folder would show
        const QString file = name == "<missing>" ? elsewhere.filePath("Gone.kvpf") : elsewhere.filePath(name);
        if (name != "<missing>")
            QVERIFY(QFile::copy(dataFile(name), file));
        if (how == 1) {
            QVERIFY(!f.commands.adpMRUFilesClick(file));
        } else if (how == 2) {
            QVERIFY(!f.commands.OpenGivenFile(file));
        } else {
            f.dialogs.setNextFileName(file);
            QVERIFY(!f.commands.BrowseSetupFile());
        }
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown.at(0).kind, MsgKind::Error);
        QCOMPARE(caption.count(), 0);
        // The list path, the stored browse folder and the recent list still belong to Good.kvpf.
        QCOMPARE(f.commands.ListPathFileName, folder);
        QCOMPARE(f.info.ReturnVariable(ivBROWSEBASEPATH).toString(), browse);
        QCOMPARE(f.recent.entries(), recent);
        // The data loaded from Good.kvpf is kept.
        QCOMPARE(f.data.ParmSettings[tmdServerName].ParmValue, QString("good"));
    }

    void reopenReadsWithoutReorderingTheList()
    {
        Fixture f;
        const QString a = f.makeFile("A.kvpf", "a");
        const QString b = f.makeFile("B.kvpf", "b");
        for (const QString& file : {a, b}) {
            f.dialogs.setNextFileName(file);
            f.commands.BrowseSetupFile();
        }
        // Set to a value no open would store, so a change would show.
        f.info.SetVariable(ivBROWSEBASEPATH, "elsewhere");
        QVERIFY(f.commands.adpMRUFilesClick(a));
        QCOMPARE(f.data.ParmSettings[tmdServerName].ParmValue, QString("a"));
        QCOMPARE(f.commands.CurrentSetupFile, a);
        // Re-opening from the list loads A and makes it current, but B stays on top and the browse
        // folder stays as set.
        QCOMPARE(f.recent.entries(), (QStringList{b, a}));
        QCOMPARE(f.info.ReturnVariable(ivBROWSEBASEPATH).toString(), QString("elsewhere"));
    }

    void reopenOfAFirmwareEntryGoesToTheBoardPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bin") << "Kv140V1.bin";
        QTest::newRow("dfu") << "Kv140.dfu";
        // Only the last suffix counts: "setup.kvpf.bin" is a firmware entry, not a setup file.
        QTest::newRow("kvpf inside name") << "setup.kvpf.bin";
    }
    void reopenOfAFirmwareEntryGoesToTheBoardPage()
    {
        QFETCH(QString, name);
        Fixture f;
        const QString setup = f.makeFile("Crane.kvpf", "crane");
        f.dialogs.setNextFileName(setup);
        f.commands.BrowseSetupFile();
        const QString firmware = f.path(name);
        {
            QFile fw(firmware);
            QVERIFY(fw.open(QIODevice::WriteOnly));
            // The bytes include CR LF, so any rewrite as setup text would change them.
            fw.write("\x7f"
                     "firmware\r\nimage");
        }
        f.calls.clear();
        // A firmware entry goes to firmwareEntryChosen with its path and returns false; no setup
        // is read.
        QVERIFY(!f.commands.adpMRUFilesClick(firmware));
        QCOMPARE(f.calls, QStringList{"firmware " + firmware});
        QCOMPARE(f.commands.CurrentSetupFile, setup);
        // The save writes to the setup file still current; the firmware file must come through
        // byte for byte.
        f.commands.SaveFileGBClick();
        QCOMPARE(readBytes(firmware), QByteArray("\x7f"
                                                 "firmware\r\nimage"));
    }

    void upperCaseSuffixIsASetupFile()
    {
        Fixture f;
        const QString file = f.makeFile("CRANE.KVPF", "upper");
        // The suffix is compared without regard to case.
        QVERIFY(f.commands.adpMRUFilesClick(file));
        QCOMPARE(f.commands.CurrentSetupFile, file);
    }

    void newDataFileClearsAndForgetsTheFile()
    {
        Fixture f;
        const QString file = f.makeFile("Crane.kvpf", "kept");
        f.dialogs.setNextFileName(file);
        f.commands.BrowseSetupFile();
        f.data.InputDefs[0].IOName = "Boom";
        f.data.LinkData[2] = {{1}, 2, 0, 0, 0};
        f.calls.clear();
        // New data resets names and links as ClearData does, keeps parameter values, runs the
        // checks hook and then the links hook, and forgets the current file.
        f.commands.NewCraneFile1Click();
        QCOMPARE(f.data.InputDefs[0].IOName, QString("Input #1.1"));
        QVERIFY(!f.data.LinkData[2].isLink());
        QCOMPARE(f.data.ParmSettings[tmdServerName].ParmValue, QString("kept"));
        QCOMPARE(f.calls, (QStringList{"checks", "links"}));
        QVERIFY(f.commands.CurrentSetupFile.isEmpty());
        f.commands.SaveFileGBClick(); // asks for a name; cancelled
        // The second dialog is the save asking for a name: new data has no file to write to.
        QCOMPARE(f.dialogs.fileDialogs.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSetupFileCommands)
#include "TestSetupFileCommands.moc"
