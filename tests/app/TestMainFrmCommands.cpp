/*
 * Drives the main form's commands through TestComposition, whose dialogs record what was asked and
 * give scripted answers. Each test builds a Composition, switches the pager to a page, triggers a
 * command, then checks the recorded dialogs, the files on disk or the form's data. It covers which
 * file dialog File Open shows on each page, that a firmware file picked from the recent list never
 * becomes the setup file, what a stick write puts on the stick, and when the exit and the link
 * window redisplay happen.
 */
#include "fakes/TestComposition.h"
#include "firmware/StickImage.h"
#include "setup/SetupFile.h"

#include <QFile>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

struct Composition : TestComposition
{
    // FormCreate runs first, as at the window's creation, so every test starts from the created
    // form.
    Composition() { logic->FormCreate(); }

    // Writes under the composition's temporary folder, creating parent folders first; an empty
    // path means the open failed or the write came up short.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as empty bytes, so a comparison with expected content
        // then fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

class TestMainFrmCommands : public QObject
{
    Q_OBJECT

private slots:
    void fileOpenFollowsThePage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("system settings") << int(pgSysSettings) << "Browse Kelvor Setup File";
        QTest::newRow("kelvor-140") << int(pgKelvor140) << "Browse Kelvor-140 Firmware File";
        QTest::newRow("kelvor-in browses its own") << int(pgKelvorIn) << "Browse Kelvor-In Firmware File";
        QTest::newRow("kelvor-out browses its own") << int(pgKelvorOut) << "Browse Kelvor-Out Firmware File";
        QTest::newRow("mail page") << int(pgEMail) << "Browse eMail Attachement";
    }
    void fileOpenFollowsThePage()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        Composition c;
        // The page travels through the data table as int and is cast back to tMainPage here.
        c.logic->AdvPagerChange(tMainPage(page));
        c.commands->BrowseFileGBClick();
        // Exactly one file dialog opens, and its title names what that page browses.
        QCOMPARE(c.dialogs.fileDialogs.size(), 1);
        QCOMPARE(c.dialogs.fileDialogs.first().title, title);
    }

    // A firmware file in a main board's recent list goes to that board's page; it never becomes the
    // setup file, so a later save cannot write setup text over it.
    void recentFirmwareEntryStaysFirmware()
    {
        Composition c;
        const QByteArray image("firmware bytes, not setup text");
        const QString firmware = c.writeFile("elsewhere/Custom140.kfwf", image);
        c.logic->AdvPagerChange(pgKelvor140);
        c.commands->recent.add(firmware);
        // The recent entry is routed by the current page: it becomes that board's source file, not
        // the setup file.
        c.commands->files.adpMRUFilesClick(firmware);
        QVERIFY(c.commands->files.CurrentSetupFile.isEmpty());
        QCOMPARE(c.commands->firmware.page(stKelvor140).SourceFile, firmware);

        c.logic->AdvPagerChange(pgSysSettings);
        c.commands->SaveFileGBClick(); // asks for a name: cancelled
        // The firmware file still holds its own bytes, so the cancelled save wrote nothing over
        // it.
        QCOMPARE(Composition::read(firmware), image);
    }

    void parametersReachTheStickFromSystemSettings()
    {
        Composition c;
        const QString stick = c.chooseStick();
        // Gives the server name a value; the written file must then contain that text.
        c.logic->data.ParmSettings[tmdServerName] = {"smtp.kelvor.example", true};
        c.logic->AdvPagerChange(pgSysSettings);
        c.commands->USBWriteGBClick();
        const QByteArray written = Composition::read(stick + "/KelvorDat/parms_Kv140V1.bin");
        // The written bytes equal a parameter file built from the same data and encoding, so the
        // stick gets the parameters and nothing else.
        QCOMPARE(written, BuildParameterFile(ParameterLines(c.logic->data), c.logic->parmStrings.encoding));
        QVERIFY(written.contains("smtp.kelvor.example"));
    }

    void writeOnMailPageIsRefused()
    {
        Composition c;
        const QString stick = c.chooseStick();
        c.logic->AdvPagerChange(pgEMail);
        c.commands->USBWriteGBClick();
        // No file or folder appears on the stick, and a single message text is shown.
        QVERIFY(QDir(stick).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        QCOMPARE(c.dialogs.texts().size(), 1);
    }

    void exitKeepsWindowWhenTheFileCannotBeWritten()
    {
        Composition c;
        ParmStrings strings;
        CreateStringListData(c.logic->data, strings);
        const QString setup = c.dir.filePath("crane.kvpf");
        // Writing and then browsing the file makes it the current setup file, the one a later save
        // writes to.
        QVERIFY(WriteParmStrings(setup, strings));
        c.dialogs.setNextFileName(setup);
        QVERIFY(c.commands->files.BrowseSetupFile());
        // A folder now stands where the file was: no file can replace it, even for root.
        QVERIFY(QFile::remove(setup));
        QVERIFY(QDir().mkpath(setup));
        // An unsaved change, so that the exit asks.
        c.commands->parms.ParmsSGEditCellDone(ParmGridModel::ValueColumn, c.commands->parms.rowOf(tmdSystemName),
                                              "Crane 7");
        c.dialogs.setNextAnswer(Yes);
        // The user answers Yes to saving; the save meets the folder and fails, so FormClose
        // returns false and the message names the file.
        QVERIFY(!c.logic->FormClose());
        QVERIFY(c.dialogs.texts().last().contains("crane.kvpf"));
    }

    void newDataFileRedisplaysOpenLinkWindow()
    {
        Composition c;
        int redisplays = 0;
        bool shown = false;
        // Both hooks are replaced: the first says whether the link window is open, the second
        // counts redisplays.
        c.commands->view.linkWindowShown = [&] { return shown; };
        c.commands->view.displayLinks = [&] { ++redisplays; };
        c.commands->files.NewCraneFile1Click();
        // With the link window closed, a new file causes no redisplay.
        QCOMPARE(redisplays, 0);
        shown = true;
        c.commands->files.NewCraneFile1Click();
        c.commands->names.IO_NamesSGEditCellDone(2, 1, "Hoist up");
        // With it open, the new file and the name edit each cause one redisplay: two in all.
        QCOMPARE(redisplays, 2);
    }
};

QTEST_GUILESS_MAIN(TestMainFrmCommands)
#include "TestMainFrmCommands.moc"
