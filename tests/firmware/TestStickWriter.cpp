/*
 * Drives StickWriter through a Fixture built from one BoardPage per board, a copy of
 * ApplicationFiles, fake dialogs that record every message, and hooks that count button disables
 * and pass config dialog requests on to the test. A test selects a firmware file in a temporary PC
 * folder and clicks write for a page and a target at a second temporary folder. It then checks the
 * messages, their kinds and the bytes that land there. StickWriteJob is also run directly, to
 * check that the source is read before the stick is touched and that progress is reported step by
 * step.
 */
#include "FirmwareTestFiles.h"
#include "FolderPermissions.h"
#include "fakes/FakeDialogs.h"
#include "firmware/ConfigSettingLogic.h"
#include "firmware/FirmwareTexts.h"
#include "firmware/StickImage.h"
#include "firmware/StickWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kfm;
using namespace kfm::test;

namespace {

// Fixed texts the recorded messages must match exactly; in the reports CopiedIn is followed by the
// stick's root.
const QString CopiedIn = "File Copied to USB Stick in ";
const QString CopyError = "File Copy Error";
const QString NotSelected = "Board Application not Selected or\n\rApplication File not Found";

struct Fixture
{
    QTemporaryDir pc;
    QTemporaryDir stick;
    FakeDialogs dialogs;
    SetupData setup;
    ParmStrings parmStrings;
    // A copy, so one fixture can set ConfigFirst on a row without changing ApplicationFiles for
    // any other fixture.
    tApplicationFiles table = ApplicationFiles;
    // The writer holds only raw pointers to these pages; because they are declared before writer,
    // they are destroyed after it.
    std::array<std::unique_ptr<BoardPage>, SystemCount> pages;
    std::unique_ptr<StickWriter> writer;
    int disabled = 0;
    int configShown = 0;
    // Left unset, a config request is only counted and the write it carries is dropped, so nothing
    // lands on the stick.
    std::function<void(std::function<void()>)> showConfig;

    explicit Fixture(bool configFirstOnKelvorOut = false)
    {
        // Only the first Kelvor-Out row changes; configFirstShowsTheDialog passes true, and every
        // other test keeps the table as it is.
        table[stKelvorOut][0].ConfigFirst = configFirstOnKelvorOut;
        std::array<BoardPage*, SystemCount> raw{};
        for (int b = 0; b < SystemCount; ++b) {
            pages[b] = std::make_unique<BoardPage>(tSystem(b), table[b], dialogs, BoardPageHooks{});
            raw[b] = pages[b].get();
        }
        StickWriterHooks hooks;
        hooks.disableWriteButton = [this] { ++disabled; };
        hooks.showConfigDialog = [this](std::function<void()> write) {
            ++configShown;
            if (showConfig)
                showConfig(std::move(write));
        };
        writer = std::make_unique<StickWriter>(raw, setup, parmStrings, dialogs, hooks);
    }
    StickTarget target() const { return {1, stick.path(), "FAT32", true}; }
    // Puts a firmware into the board's catalogue folder and selects its row.
    QByteArray select(tSystem board, qsizetype size)
    {
        const QByteArray image = FirmwareImage(size, char(board));
        // The file goes under the board's catalogue folder with the name of the table's first row,
        // so the page lists it after activate.
        WriteFile(pc.filePath(QString(CatalogueFolders[board]) + "/" + table[board][0].FileName), image);
        pages[board]->activate(pc.path());
        // Cell (2,1) picks the file's row; (2,0) is the "No Files Found!!" row, as
        // missingSourceFile shows.
        pages[board]->FrameFilesonPCSGClickCell(2, 1);
        return image;
    }
    QString onStick(tSystem board) const { return StickFirmwarePath(stick.path(), board); }
    // Reports show the root with native separators and a trailing separator, so /tmp/abc becomes
    // /tmp/abc/ on Linux.
    QString shownRoot() const { return QDir::toNativeSeparators(stick.path()) + QDir::separator(); }
};

} // namespace

class TestStickWriter : public QObject
{
    Q_OBJECT

private slots:
    void kelvor140IsPatchedOnTheStick()
    {
        Fixture f;
        f.setup.LinkData[0] = {{12, 40}, 0, 3, 1, 1};
        const QByteArray source = f.select(stKelvor140, 120 * 1024);
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, f.target());
        QCOMPARE(f.dialogs.texts(),
                 QStringList{FirmwareTexts::WrittenReport(CopiedIn + f.shownRoot(), f.onStick(stKelvor140),
                                                          f.pages[stKelvor140]->SourceFile)});
        QCOMPARE(f.dialogs.shown[0].kind, MsgKind::Information);
        const QByteArray written = ReadFile(f.onStick(stKelvor140));
        QCOMPARE(written, BuildFirmwareImage(stKelvor140, source, f.setup.LinkData));
        // The words 5, 0, 1, 3, 12, 40 in little-endian order at the logic offset 98304: 12 is 0C
        // 00 and 40 is 28 00.
        QCOMPARE(written.mid(98304, 12), QByteArray("\x05\x00\x00\x00\x01\x00\x03\x00\x0C\x00\x28\x00", 12));
        QCOMPARE(ReadFile(f.pages[stKelvor140]->SourceFile), source); // the PC file is never changed
        // Nothing but the target in the folder: no temporary file left behind.
        QCOMPARE(QDir(f.stick.filePath("Klvr_bin")).entryList(QDir::Files | QDir::Hidden), QStringList{"Kv140V1.bin"});

        // Writing again over the existing file gives the same bytes, so a write replaces the file
        // rather than adding to it.
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, f.target());
        QCOMPARE(ReadFile(f.onStick(stKelvor140)), written);
    }

    // Links whose block would run over the image's version number: "File Copy Error" and why, and
    // nothing is made on the stick.
    void linksPastTheVersionAreRefused()
    {
        Fixture f;
        // One output of 8038 inputs makes a block of 8042 + 23 words, 16130 bytes, two more than
        // the 16128-byte room.
        f.setup.LinkData[0] = {QList<std::uint8_t>(8038, 0), 0, 0, 0, 0};
        f.select(stKelvor140, 120 * 1024);
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, f.target());
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].kind, MsgKind::Error);
        const QString text = f.dialogs.shown[0].text;
        QVERIFY2(text.startsWith(CopyError + "\n") && text.contains("16130") && text.contains("version"),
                 qPrintable(text));
        // The refusal comes before anything is made, so the stick root is still empty and not even
        // Klvr_bin exists.
        QCOMPARE(QDir(f.stick.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

        f.setup.LinkData[0].Input.removeLast(); // 8037 inputs fill the room exactly
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, f.target());
        QCOMPARE(f.dialogs.texts().last(),
                 FirmwareTexts::WrittenReport(CopiedIn + f.shownRoot(), f.onStick(stKelvor140),
                                              f.pages[stKelvor140]->SourceFile));
    }

    void imagesOfTheOtherBoards_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        // The message column says whether the report names the stick root; for Kelvor-180 the
        // report is the bare text.
        QTest::newRow("Kelvor-In") << int(stKelvorIn) << int(ActivePage::KelvorIn) << "in";
        QTest::newRow("Kelvor-Out") << int(stKelvorOut) << int(ActivePage::KelvorOut) << "in";
        QTest::newRow("Kelvor-180") << int(stKelvor180) << int(ActivePage::Kelvor180) << "";
    }
    void imagesOfTheOtherBoards()
    {
        QFETCH(int, board);
        QFETCH(int, page);
        QFETCH(QString, message);
        Fixture f;
        f.setup.LinkData[0] = {{1}, 0, 0, 0, 0};
        const QByteArray source = f.select(tSystem(board), 120 * 1024);
        f.writer->USBWriteGBClick(ActivePage(page), f.target());
        const QString expected = message.isEmpty() ? QString("File Copied to USB Stick") : CopiedIn + f.shownRoot();
        QCOMPARE(f.dialogs.texts(), QStringList{FirmwareTexts::WrittenReport(expected, f.onStick(tSystem(board)),
                                                                             f.pages[board]->SourceFile)});
        // Links are set, yet these boards get their source unchanged even at 120 KiB.
        QCOMPARE(ReadFile(f.onStick(tSystem(board))), source);
    }

    void kelvor180KeepsTheSourceTime()
    {
        Fixture f;
        f.select(stKelvor180, 4096);
        f.select(stKelvorIn, 4096);
        const QDateTime old(QDate(2021, 5, 4), QTime(10, 20, 30));
        for (tSystem b : {stKelvor180, stKelvorIn}) {
            QFile source(f.pages[b]->SourceFile);
            QVERIFY(source.open(QIODevice::ReadWrite));
            // Both sources get the same old modification time, so only the board decides what time
            // the stick file gets.
            QVERIFY(source.setFileTime(old, QFileDevice::FileModificationTime));
        }
        f.writer->USBWriteGBClick(ActivePage::Kelvor180, f.target());
        f.writer->USBWriteGBClick(ActivePage::KelvorIn, f.target());
        QCOMPARE(QFileInfo(f.onStick(stKelvor180)).lastModified(), old);
        // Kelvor-In gets the time of writing, checked loosely as more than a year after the old
        // time.
        QVERIFY(QFileInfo(f.onStick(stKelvorIn)).lastModified() > old.addYears(1)); // time of writing
    }

    void stickMessages()
    {
        Fixture f;
        f.select(stKelvor140, 1000);
        // A target whose first value is 0 gives No USB Stick Detected and disables the write
        // button once.
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, {0, {}, {}});
        QCOMPARE(f.dialogs.texts(), QStringList{"No USB Stick Detected"});
        QCOMPARE(f.dialogs.shown[0].kind, MsgKind::Information);
        QCOMPARE(f.disabled, 1);
        // With a first value of 2 and no path the message is No USB Stick Selected, even on the
        // settings page.
        f.writer->USBWriteGBClick(ActivePage::SystemSettings, {2, {}, "FAT32"});
        QCOMPARE(f.dialogs.texts().last(), QString("No USB Stick Selected"));
        QCOMPARE(f.disabled, 1); // the button stays enabled
        // A stick chosen before the list was rebuilt is no choice of the list on display.
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, {2, f.stick.path(), "FAT32", false});
        QCOMPARE(f.dialogs.texts().last(), QString("No USB Stick Selected"));
        // Neither rejection made a folder on the stick.
        QVERIFY(!QFileInfo::exists(f.stick.filePath("Klvr_bin")));
        QVERIFY(!QFileInfo::exists(f.stick.filePath("KelvorDat")));
    }

    void selectionBelongsToItsPage()
    {
        Fixture f;
        f.select(stKelvor140, 1000);
        // Nothing chosen on the Kelvor-Out page: the Kelvor-140 image is not written as KvOutV1.bin.
        f.writer->USBWriteGBClick(ActivePage::KelvorOut, f.target());
        QCOMPARE(f.dialogs.texts(), QStringList{NotSelected});
        QCOMPARE(f.dialogs.shown[0].kind, MsgKind::Error);
        f.writer->USBWriteGBClick(ActivePage::Other, f.target()); // the mail page
        QCOMPARE(f.dialogs.texts().last(), NotSelected);
        QVERIFY(!QFileInfo::exists(f.stick.filePath("Klvr_bin")));
    }

    void missingSourceFile()
    {
        Fixture f;
        f.pages[stKelvor140]->activate(f.pc.path());
        f.pages[stKelvor140]->FrameFilesonPCSGClickCell(2, 0); // "No Files Found!!" row
        f.writer->USBWriteGBClick(ActivePage::Kelvor140, f.target());
        QCOMPARE(f.dialogs.texts(), QStringList{NotSelected});
        QVERIFY(!QFileInfo::exists(f.onStick(stKelvor140)));
    }

    // The source is read before anything is made on the stick: an unreadable one leaves no folder.
    void unreadableSourceLeavesTheStickAsItWas()
    {
        Fixture f;
        // The source path is a folder, so it cannot be read as a file.
        const auto job = StickWriteJob::firmware(stKelvorIn, f.pc.path(), f.stick.path(), f.setup.LinkData);
        QCOMPARE(job->run().outcome, StickWriteResult::SourceUnreadable);
        QVERIFY(QDir(f.stick.path()).isEmpty());
    }

    void failedWriteLeavesNoFileUnderTheRealName()
    {
        Fixture f;
        f.select(stKelvorIn, 60000);
        // A file where the folder should be: the folder can't be made, the write must fail.
        QVERIFY(WriteFile(f.stick.filePath("Klvr_bin"), "not a folder"));
        f.writer->USBWriteGBClick(ActivePage::KelvorIn, f.target());
        QCOMPARE(f.dialogs.texts().size(), 1);
        // The system's reason goes under the fixed text, naming the file it could not make.
        const QStringList lines = f.dialogs.texts()[0].split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], CopyError);
        QVERIFY2(lines[1].startsWith("cannot create ") && lines[1].contains("KvInV1.bin"), qPrintable(lines[1]));
        QCOMPARE(f.dialogs.shown[0].kind, MsgKind::Error);
    }

    void readOnlyTargetFolder()
    {
        // Where folder permissions do not bind the process, the read-only folder would accept the
        // write and the test would prove nothing.
        if (!FolderPermissionsHold())
            QSKIP("this process writes into read-only folders (root, or Windows); the read-only stick is covered on "
                  "a read-only FAT32 mount");
        Fixture f;
        f.select(stKelvorIn, 60000);
        QVERIFY(QDir(f.stick.path()).mkdir("Klvr_bin"));
        // Read and enter only, so no file can be made inside it.
        QFile::setPermissions(f.stick.filePath("Klvr_bin"), QFile::ReadOwner | QFile::ExeOwner);
        f.writer->USBWriteGBClick(ActivePage::KelvorIn, f.target());
        // Write access goes back before the checks, so QTemporaryDir can still remove the folder
        // when a check returns early.
        QFile::setPermissions(f.stick.filePath("Klvr_bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(f.dialogs.texts().size(), 1);
        QVERIFY2(f.dialogs.texts()[0].startsWith(CopyError + "\ncannot create "), qPrintable(f.dialogs.texts()[0]));
        QVERIFY(!QFileInfo::exists(f.onStick(stKelvorIn)));
        // Not even a hidden temporary file is left in the folder.
        QVERIFY(QDir(f.stick.filePath("Klvr_bin")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void configFirstShowsTheDialog()
    {
        Fixture f(true);
        const QByteArray source = f.select(stKelvorOut, 5000);
        std::unique_ptr<ConfigSettingLogic> dialog;
        // The hook's write action goes into a real ConfigSettingLogic. As the checks below show,
        // it runs from WriteToStickGBClick and is dropped on CloseGBClick.
        f.showConfig = [&](std::function<void()> write) {
            dialog = std::make_unique<ConfigSettingLogic>(std::move(write));
            dialog->FormShow();
        };
        f.writer->USBWriteGBClick(ActivePage::KelvorOut, f.target());
        QCOMPARE(f.configShown, 1);
        QVERIFY(f.dialogs.shown.isEmpty());
        // The click only opened the dialog: no message yet and no file on the stick.
        QVERIFY(!QFileInfo::exists(f.onStick(stKelvorOut)));
        // The dialog opens on its first page with the presets 2 and -2.
        QCOMPARE(dialog->page(), ConfigSettingLogic::RelayOnTempSettingSlider);
        QCOMPARE(dialog->RelayOnTemp, 2);
        QCOMPARE(dialog->RelayOffTemp, -2);

        dialog->RelayOnTempEDTClickBtn();
        dialog->CloseGBClick(); // nothing written
        QVERIFY(!dialog->isOpen());
        QVERIFY(!QFileInfo::exists(f.onStick(stKelvorOut)));

        // A second click builds a new dialog through showConfig, replacing the closed one.
        f.writer->USBWriteGBClick(ActivePage::KelvorOut, f.target());
        dialog->RelayOnTemp = 30;
        dialog->RelayOnTempEDTClickBtn();
        QCOMPARE(dialog->page(), ConfigSettingLogic::RelayOffTempSettingSlider);
        // Each confirm moves one page on, from the on temperature to the off temperature to the
        // DFU page.
        dialog->RelayOffTempEDTClickBtn();
        QCOMPARE(dialog->page(), ConfigSettingLogic::MakeDFUSlider);
        dialog->WriteToStickGBClick();
        QCOMPARE(dialog->result(), 7);
        QVERIFY(!dialog->isOpen());
        QCOMPARE(f.dialogs.texts(),
                 QStringList{FirmwareTexts::WrittenReport(CopiedIn + f.shownRoot(), f.onStick(stKelvorOut),
                                                          f.pages[stKelvorOut]->SourceFile)});
        // Kelvor-Out images land unchanged.
        QCOMPARE(ReadFile(f.onStick(stKelvorOut)), source);

        dialog->FormShow(); // every showing starts again from the presets
        QCOMPARE(dialog->RelayOnTemp, 2);
        QCOMPARE(dialog->page(), ConfigSettingLogic::RelayOnTempSettingSlider);

        // The built-in table has no such entry: the same page writes at once.
        Fixture plain;
        plain.select(stKelvorOut, 5000);
        plain.writer->USBWriteGBClick(ActivePage::KelvorOut, plain.target());
        QCOMPARE(plain.configShown, 0);
        // Both fixtures build their image with the same size and board, so the bytes equal source
        // from the first fixture.
        QCOMPARE(ReadFile(plain.onStick(stKelvorOut)), source);
    }

    void parameterWrite()
    {
        Fixture f;
        // UTF-8 makes the file start with its three-byte mark.
        f.parmStrings.encoding = TextEncoding::Utf8;
        f.setup.Kelvor140IODefs[3] = {"Horn", true};
        // Unmarked, so it gives no line.
        f.setup.InputDefs[0] = {"Door", false};
        f.writer->USBWriteGBClick(ActivePage::SystemSettings, f.target());
        QCOMPARE(f.dialogs.texts(), QStringList{FirmwareTexts::WrittenReport(CopiedIn + f.shownRoot(),
                                                                             StickParameterPath(f.stick.path()))});
        QCOMPARE(ReadFile(StickParameterPath(f.stick.path())), QByteArray("\xEF\xBB\xBFMD:90:Horn\r\n"));
        // The lines written are also left in parmStrings.
        QCOMPARE(f.parmStrings.lines, QStringList{"MD:90:Horn"});

        f.setup.Kelvor140IODefs[3].IOUpdate = false;
        f.writer->USBWriteGBClick(ActivePage::SystemSettings, f.target());
        // With nothing marked, the file is still written holding only the mark, and the write is
        // reported again.
        QCOMPARE(ReadFile(StickParameterPath(f.stick.path())), QByteArray("\xEF\xBB\xBF"));
        QCOMPARE(f.dialogs.texts().size(), 2);
    }

    void jobReportsItsSteps()
    {
        QTemporaryDir stick;
        QTemporaryDir pc;
        QVERIFY(WriteFile(pc.filePath("fw.kfwf"), FirmwareImage(100)));
        auto job = StickWriteJob::firmware(stKelvorIn, pc.filePath("fw.kfwf"), stick.path(), {});
        QList<int> steps;
        // The callback gets the steps done so far and the total, which must be StepCount on every
        // call.
        job->setProgress([&](int done, int total, StickWriteJob::Step) {
            QCOMPARE(total, int(StickWriteJob::StepCount));
            steps.append(done);
        });
        QCOMPARE(job->run().outcome, StickWriteResult::Written);
        // A successful firmware job reports five times, counting 1 to 5.
        QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 5}));

        // A source path that does not exist also ends as SourceUnreadable.
        auto unreadable = StickWriteJob::firmware(stKelvorIn, pc.filePath("gone.kfwf"), stick.path(), {});
        QCOMPARE(unreadable->run().outcome, StickWriteResult::SourceUnreadable);
    }
};

QTEST_GUILESS_MAIN(TestStickWriter)
#include "TestStickWriter.moc"
