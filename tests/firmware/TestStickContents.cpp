/*
 * Checks ReadStickContents, which reads a stick folder: each board's firmware file under Klvr_bin,
 * set against that board's catalogue file on the PC, and the parameter file
 * KelvorDat/parms_Kv140V1.bin, parsed into numbered slots and compared with the setup's values as
 * StickSlot rows. Most tests build a FAT32 image with mtools, mount it read-only through fusefat
 * and at the end check that the image's bytes did not change, which shows the read wrote nothing;
 * they skip when the tools are missing. Tests of file kinds FAT cannot hold, and of an absent
 * stick, use plain temporary folders.
 */
#include "FatStickImage.h"
#include "StickContentsFixtures.h"
#include "fakes/FakeDialogs.h"
#include "firmware/BoardPage.h"
#include "firmware/StickContents.h"
#include "firmware/StickContentsTexts.h"
#include "setup/IONamesModel.h"
#include "setup/ParmGridModel.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace kfm;
using namespace kfm::test;

using SlotTexts = QMap<int, QString>;
// The alias names QMap<int, QString> without a comma, so the macro takes it as one argument and
// QTest can use it as a column type.
Q_DECLARE_METATYPE(SlotTexts)

namespace {

// Both sentinels are negative, so in a qint64 column they can't collide with any 32-bit version
// number, 0xFFFFFFFF included.
constexpr qint64 NoFile = -1;
// TooShort builds an image that ends at the version offset, which reads as "X.XX".
constexpr qint64 TooShort = -2;
const QChar Bullet = ParmGridModel::PasswordBullet;

// Relative to the stick's root.
QString ParameterPathOnStick()
{
    return QStringLiteral("KelvorDat/parms_Kv140V1.bin");
}

// The C++17 if-initializer keeps the reason local to the check; QSKIP ends the test with that
// reason when a tool or access to /dev/fuse is missing.
#define SKIP_WITHOUT_FAT_TOOLS()                                                                                       \
    if (const QString missing = FatStickImage::missingTools(); !missing.isEmpty())                                     \
    QSKIP(qPrintable(missing))

// 11 seconds is odd, so the packed form's 2-second steps bring it back as 10.
const QDateTime FileTime(QDate(2023, 5, 6), QTime(7, 8, 11));

QMap<QString, QByteArray> ParameterFileOnly(const QByteArray& bytes)
{
    return {{ParameterPathOnStick(), bytes}};
}

// Keyed by slot and holding only slots the file gave, so a comparison fails on a stray slot as
// well as a lost one.
SlotTexts TextsOnStick(const StickContents& contents)
{
    SlotTexts texts;
    for (const StickSlot& row : contents.slotRows)
        if (row.state != StickSlot::NotOnStick)
            texts.insert(row.slot, row.stickText);
    return texts;
}

QList<int> ProblemLines(const StickContents& contents)
{
    QList<int> lines;
    // In the order the problems were reported.
    for (const ParameterFileProblem& problem : contents.parameterFile.contents.problems)
        lines.append(problem.line);
    return lines;
}

} // namespace

class TestStickContents : public QObject
{
    Q_OBJECT

private slots:
    void firmwareBesideTheCatalogue_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<qint64>("onStick"); // the version number, NoFile or TooShort
        QTest::addColumn<qint64>("onPC");
        QTest::addColumn<QString>("stickVersion");
        QTest::addColumn<int>("comparison");
        using C = FirmwareComparison;
        QTest::newRow("kelvor140 older") << int(stKelvor140) << qint64(123) << qint64(125) << "1.23" << int(C::Older);
        // 1234 and 123 both show as "1.23" and the comparison goes by the shown digits, so they
        // count as the same.
        QTest::newRow("kelvor180 same as shown")
            << int(stKelvor180) << qint64(1234) << qint64(123) << "1.23" << int(C::Same);
        QTest::newRow("kelvorin newer") << int(stKelvorIn) << qint64(200) << qint64(199) << "2.00" << int(C::Newer);
        QTest::newRow("kelvorout missing") << int(stKelvorOut) << NoFile << qint64(100) << "" << int(C::Missing);
        // The erased slot reads 4294967295, shown "4.29", which beats 428, shown "4.28".
        QTest::newRow("kelvor140 erased slot")
            << int(stKelvor140) << qint64(0xFFFFFFFF) << qint64(428) << "4.29" << int(C::Newer);
        // "1.2-" against "1.20": the missing digit ranks below zero.
        QTest::newRow("kelvor180 a missing digit sorts low")
            << int(stKelvor180) << qint64(12) << qint64(120) << "1.2-" << int(C::Older);
        // Without a catalogue file there is nothing to compare with, though the stick version is
        // still shown.
        QTest::newRow("kelvorin nothing on the PC")
            << int(stKelvorIn) << qint64(150) << NoFile << "1.50" << int(C::Unknown);
        // The stick file is there but ends before its version, so it shows "X.XX" and is not
        // compared.
        QTest::newRow("kelvorout too short for a version")
            << int(stKelvorOut) << TooShort << qint64(100) << "X.XX" << int(C::Unknown);
    }
    void firmwareBesideTheCatalogue()
    {
        QFETCH(int, board);
        QFETCH(qint64, onStick);
        QFETCH(qint64, onPC);
        QFETCH(QString, stickVersion);
        QFETCH(int, comparison);
        const auto system = tSystem(board);
        const auto image = [system](qint64 version) {
            return version == TooShort ? FirmwareWithoutVersion(system)
                                       : FirmwareWithVersion(system, std::uint32_t(version));
        };
        QMap<QString, QByteArray> files;
        // Only the board under test gets a stick file, named by StickBinNames.
        if (onStick != NoFile)
            files.insert(QStringLiteral("Klvr_bin/") + StickBinNames[system], image(onStick));
        // Skipped before any image is made.
        SKIP_WITHOUT_FAT_TOOLS();
        FatStickImage stick;
        QVERIFY(stick.fillAndMount(files, FileTime));
        QTemporaryDir pc;
        const std::array<QString, SystemCount> catalogue = CatalogueFirmware(pc.path());
        if (onPC != NoFile)
            QVERIFY(WriteFile(catalogue[system], image(onPC)));

        // An empty SetupData: only the firmware side matters here.
        const StickContents contents = ReadStickContents(stick.root(), catalogue, SetupData{});
        QVERIFY(contents.stickFound);
        // Each board has an entry with both paths filled whether or not its files exist; the other
        // boards, with no stick file, are Missing.
        for (int b = 0; b < SystemCount; ++b) {
            const StickFirmware& f = contents.firmware[std::size_t(b)];
            QCOMPARE(f.board, tSystem(b));
            QCOMPARE(f.stickPath, stick.root() + "/Klvr_bin/" + StickBinNames[b]);
            QCOMPARE(f.pcPath, catalogue[std::size_t(b)]);
            if (b != board) {
                QCOMPARE(f.comparison, FirmwareComparison::Missing);
                QVERIFY(!f.onStick);
            }
        }
        const StickFirmware& f = contents.firmware[std::size_t(board)];
        QCOMPARE(int(f.comparison), comparison);
        QCOMPARE(f.onStick, onStick != NoFile);
        QCOMPARE(f.stickVersion, stickVersion);
        QCOMPARE(f.onPC, onPC != NoFile);
        // pcVersion is the catalogue file's VersionText, empty when there is no file.
        QCOMPARE(f.pcVersion, onPC == NoFile ? QString() : VersionText(std::uint32_t(onPC)));
        if (onStick != NoFile) {
            // The stick file's own time, in the catalogue's 2-second steps. (fusefat reports the
            // month one late, so the date is held against what the system says of the file.)
            const QDateTime when = UnpackDosDateTime(f.stickDate);
            QCOMPARE(when.time(), QTime(7, 8, 10));
            QCOMPARE(when.date(), QFileInfo(f.stickPath).lastModified().date());
        }
        // Unmounts and checks that reading the stick changed none of the image's bytes.
        QVERIFY(stick.unmountUnchanged());
    }

    void parameterFileInEachEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString text = QStringLiteral("MD:0:1234\r\nMD:2:s3cr\u20ACt\r\nMD:14:65\r\nMD:40:\u00D6lpumpe\r\n"
                                            "MD:63:Kran S\u00FCd\r\nMD:90:Hupe\r\n");
        // The Windows-1252 bytes for €, Ö and ü; "\xFC" "d" is split because a hex escape would
        // otherwise swallow the following hex digit d.
        QTest::newRow("ANSI") << QByteArray("MD:0:1234\r\nMD:2:s3cr\x80t\r\nMD:14:65\r\nMD:40:\xD6lpumpe\r\n"
                                            "MD:63:Kran S\xFC"
                                            "d\r\nMD:90:Hupe\r\n")
                              << int(TextEncoding::Ansi1252);
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBFMD:0:1234\r\nMD:2:s3cr\xE2\x82\xACt\r\nMD:14:65\r\n"
                                             "MD:40:\xC3\x96lpumpe\r\nMD:63:Kran S\xC3\xBC"
                                             "d\r\nMD:90:Hupe\r\n")
                               << int(TextEncoding::Utf8);
        // The UTF-16 rows are built unit by unit by Utf16WithMark, so the expected bytes don't
        // come from the decoder under test.
        QTest::newRow("UTF-16LE") << Utf16WithMark(text, false) << int(TextEncoding::Utf16LE);
        QTest::newRow("UTF-16BE") << Utf16WithMark(text, true) << int(TextEncoding::Utf16BE);
    }
    void parameterFileInEachEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        SKIP_WITHOUT_FAT_TOOLS();
        FatStickImage stick;
        QVERIFY(stick.fillAndMount(ParameterFileOnly(bytes), FileTime));
        SetupData setup;
        ClearData(setup);
        // The values are chosen so that of the slots on the stick only 2, 40 and 90 differ from
        // the setup, as checked below.
        setup.ParmSettings[tmdSimPin] = {"1234", false};
        setup.ParmSettings[tmdPassword] = {"hunter22", true};
        setup.ParmSettings[tmdTech1Mobile] = {"0170", true};
        setup.ParmSettings[tmdReportWeekday] = {"65", false};
        // Input entry 25 is the one slot 40 shows, grouped "KvIn #3" and captioned "Input #3.2"
        // below.
        setup.InputDefs[25] = {"Pumpe", false};
        setup.Kelvor140IODefs[0] = {QStringLiteral("Kran S\u00FCd"), false};

        const StickContents contents = ReadStickContents(stick.root(), {}, setup);
        QCOMPARE(contents.parameterFile.status, ParameterFileRead::Read);
        QCOMPARE(int(contents.parameterFile.contents.encoding), encoding);
        QVERIFY(contents.parameterFile.contents.problems.isEmpty());
        // The stick's password s3cr€t shows as six bullets, one per character, rather than as
        // text.
        const SlotTexts expected{{0, "1234"},
                                 {2, QString(6, Bullet)},
                                 {14, "65"},
                                 {40, QStringLiteral("\u00D6lpumpe")},
                                 {63, QStringLiteral("Kran S\u00FCd")},
                                 {90, "Hupe"}};
        QCOMPARE(TextsOnStick(contents), expected);

        QCOMPARE(contents.slotRows.size(), ParameterSlotCount);
        QList<int> differing;
        for (const StickSlot& row : contents.slotRows)
            if (row.state == StickSlot::Differs)
                differing.append(row.slot);
        QCOMPARE(differing, (QList<int>{2, 40, 90}));
        const StickSlot& password = contents.slotRows[2];
        // The setup's hunter22 gives eight bullets, and the slot is marked.
        QCOMPARE(password.setupText, QString(8, Bullet));
        QVERIFY(password.setupMarked);
        const StickSlot& input = contents.slotRows[40];
        QCOMPARE(input.group, QStringLiteral("KvIn #3"));
        QCOMPARE(input.caption, QStringLiteral("Input #3.2"));
        QCOMPARE(input.setupText, QStringLiteral("Pumpe"));
        const StickSlot& output = contents.slotRows[90];
        // No name is set for slot 90's output here; its setup side shows "Output #2", which
        // differs from the stick's "Hupe".
        QCOMPARE(output.setupText, QStringLiteral("Output #2"));
        // Marked in the setup but not on the stick: no difference the stick shows.
        QCOMPARE(contents.slotRows[5].state, StickSlot::NotOnStick);
        QVERIFY(contents.slotRows[5].setupMarked);
        // The summary joins the native stick path, the encoding's name and the number of slots the
        // file gave, here 6.
        QCOMPARE(ParameterFileSummary(contents), QDir::toNativeSeparators(contents.parameterPath) + ": " +
                                                     StickContentsTexts::Encodings[std::size_t(encoding)] +
                                                     "; slots given: 6");
        QVERIFY(stick.unmountUnchanged());
    }

    void parameterFileLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SlotTexts>("texts");
        QTest::addColumn<QList<int>>("problemLines");
        QTest::addColumn<QString>("firstWhy");
        // An empty file and one holding only the mark are read, with no slots and no problems.
        QTest::newRow("empty file") << QByteArray() << SlotTexts{} << QList<int>{} << "";
        QTest::newRow("only a UTF-8 mark") << QByteArray("\xEF\xBB\xBF") << SlotTexts{} << QList<int>{} << "";
        QTest::newRow("a line that is not MD:n:")
            << QByteArray("MD:1:a\r\nHello board\r\nMD:3:c\r\n") << SlotTexts{{1, "a"}, {3, "c"}} << QList<int>{2}
            << StickContentsTexts::NotASlotLine;
        // A non-digit slot, no second colon, lowercase "md", a negative slot, an empty line and an
        // empty slot number are each a problem on its own line, counted from 1; the last line is
        // read though no break ends it.
        QTest::newRow("near misses") << QByteArray("MD:x:1\r\nMD:5\r\nmd:6:low\r\nMD:-1:n\r\n\r\nMD::e\r\nMD:7:ok")
                                     << SlotTexts{{7, "ok"}} << QList<int>{1, 2, 3, 4, 5, 6}
                                     << StickContentsTexts::NotASlotLine;
        // 91 is past the last slot; the 20-digit number is too, rather than wrapping into a valid
        // slot, and the first problem quotes the slot text "91".
        QTest::newRow("slots past 90") << QByteArray("MD:91:y\r\nMD:90:z\r\nMD:99999999999999999999:w\r\n")
                                       << SlotTexts{{90, "z"}} << QList<int>{1, 3}
                                       << StickContentsTexts::SlotOutOfRange("91");
        // Leading zeros are dropped even past what an integer type could hold: 22 digits still
        // give slot 12.
        QTest::newRow("leading zeros") << QByteArray("MD:0000000000000000000012:w\r\n") << SlotTexts{{12, "w"}}
                                       << QList<int>{} << "";
        QTest::newRow("a slot twice keeps the later")
            << QByteArray("MD:4:first\r\nMD:5:x\r\nMD:4:second\r\n") << SlotTexts{{4, "second"}, {5, "x"}}
            << QList<int>{3} << StickContentsTexts::SlotAgain(4, 1);
        // Only the first two colons split a line, so the text keeps its own; an empty text is
        // still a given slot, and a lone LF, a lone CR and the end of the file each end a line.
        QTest::newRow("colons, empty text, lone LF and CR")
            << QByteArray("MD:9:smtp.example.com:587\nMD:3:\rMD:10:25")
            << SlotTexts{{9, "smtp.example.com:587"}, {3, ""}, {10, "25"}} << QList<int>{} << "";
    }
    void parameterFileLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(SlotTexts, texts);
        QFETCH(QList<int>, problemLines);
        QFETCH(QString, firstWhy);
        SKIP_WITHOUT_FAT_TOOLS();
        FatStickImage stick;
        QVERIFY(stick.fillAndMount(ParameterFileOnly(bytes), FileTime));
        const StickContents contents = ReadStickContents(stick.root(), {}, SetupData{});
        QCOMPARE(contents.parameterFile.status, ParameterFileRead::Read);
        QCOMPARE(TextsOnStick(contents), texts);
        QCOMPARE(ProblemLines(contents), problemLines);
        if (!problemLines.isEmpty())
            QCOMPARE(contents.parameterFile.contents.problems[0].why, firstWhy);
        QVERIFY(stick.unmountUnchanged());
    }

    // The size and the line count of a real parameter file are small; far more is refused, in the
    // window as on the command line, rather than read in part or shown line by line.
    void parameterFileLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refused"); // empty: read
        QTest::addColumn<QString>("slotOne"); // its text when read
        const QByteArray prefix("MD:1:");
        const QString tooLarge = StickContentsTexts::ParameterFileTooLarge;
        const QString tooLong = StickContentsTexts::ParameterFileTooManyLines(MaxParameterFileLines);
        // With the five-byte prefix, limitA fills the file to exactly MaxParameterFileSize bytes.
        const QString limitA(MaxParameterFileSize - prefix.size(), 'a');
        QTest::newRow("exactly the size limit") << prefix + limitA.toLatin1() << "" << limitA;
        QTest::newRow("one byte past it") << prefix + limitA.toLatin1() + 'a' << tooLarge << "";
        // CR LF ends one line, a lone CR or LF too; the last break starts no line of its own.
        QTest::newRow("exactly the line limit")
            << prefix + "x" + QByteArray("\r\n").repeated(MaxParameterFileLines) << ""
            << "x";
        // Lines are counted in the decoded text: MaxParameterFileLines - 1 breaks plus a last
        // unbroken line reach the limit exactly.
        QTest::newRow("exactly the line limit in UTF-16")
            << Utf16WithMark("MD:1:x" + QString("\r\n").repeated(MaxParameterFileLines - 1) + "MD:2:y", true) << ""
            << "x";
        // MaxParameterFileLines LFs followed by MD:2:y make one line more than allowed.
        QTest::newRow("one line past it")
            << prefix + "x" + QByteArray(MaxParameterFileLines, '\n') + "MD:2:y" << tooLong << "";
        // Each lone CR ends a line, so MaxParameterFileLines + 1 of them pass the limit by one.
        QTest::newRow("one line past it in lone CRs") << QByteArray(MaxParameterFileLines + 1, '\r') << tooLong << "";
        // Within the size limit but far past the line limit, so refused for its lines.
        QTest::newRow("line breaks only, up to the size limit")
            << QByteArray(MaxParameterFileSize, '\n') << tooLong << "";
    }
    void parameterFileLimits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refused);
        QFETCH(QString, slotOne);
        QMap<QString, QByteArray> files = ParameterFileOnly(bytes);
        // A Kelvor-In firmware file beside it shows the firmware is read whatever becomes of the
        // parameter file.
        files.insert("Klvr_bin/KvInV1.bin", FirmwareWithVersion(stKelvorIn, 321));
        SKIP_WITHOUT_FAT_TOOLS();
        FatStickImage stick;
        QVERIFY(stick.fillAndMount(files, FileTime));
        const StickContents contents = ReadStickContents(stick.root(), {}, SetupData{});
        // The firmware is read either way.
        QCOMPARE(contents.firmware[stKelvorIn].stickVersion, QStringLiteral("3.21"));
        if (refused.isEmpty()) {
            QCOMPARE(contents.parameterFile.status, ParameterFileRead::Read);
            QCOMPARE(contents.slotRows[1].stickText, slotOne);
        } else {
            QCOMPARE(contents.parameterFile.status, ParameterFileRead::Refused);
            QCOMPARE(contents.parameterFile.refused, refused);
            // A refused file yields no slots and no problems, not part of them.
            QCOMPARE(TextsOnStick(contents), SlotTexts{});
            QCOMPARE(ProblemLines(contents), QList<int>{});
            QCOMPARE(ParameterFileSummary(contents), StickContentsTexts::CannotReadParameterFile(
                                                         QDir::toNativeSeparators(contents.parameterPath), refused));
        }
        QVERIFY(stick.unmountUnchanged());
    }

    // What stands under the parameter file's name but is no file to read is refused with why: a FIFO
    // would block a plain open until someone writes to it, a device may never end, and a link in a
    // loop leads nowhere, which is no missing file.
    void parameterFileThatIsNoFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("FIFO") << "fifo" << StickContentsTexts::NotARegularFile;
        QTest::newRow("folder") << "folder" << StickContentsTexts::NotARegularFile;
        QTest::newRow("link to a device") << "device link" << StickContentsTexts::NotARegularFile;
#ifndef Q_OS_WIN
        // The refusal for a loop carries the system's own ELOOP message, as qt_error_string words
        // it.
        const QString loop = qt_error_string(ELOOP); // in the system's words
#else
        const QString loop; // the row is skipped there
#endif
        QTest::newRow("link in a loop") << "link loop" << loop;
    }
    void parameterFileThatIsNoFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // A plain temporary folder is the stick root here, since a FAT image holds no FIFOs or
        // symbolic links.
        QTemporaryDir stick;
        const QString path = stick.filePath(ParameterPathOnStick());
        // For "folder" the parameter file's own path becomes a folder; otherwise only its parent
        // is made.
        QVERIFY(QDir().mkpath(kind == "folder" ? path : QFileInfo(path).absolutePath()));
#ifdef Q_OS_WIN
        if (kind != "folder")
            QSKIP("Windows has no FIFOs or devices among its files, and QFile::link makes a shortcut there, which "
                  "no system call follows");
#else
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "device link")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "link loop")
            QVERIFY(QFile::link(path, path));
#endif
        // Returning here at all shows the FIFO was not opened in a way that waits for a writer.
        const StickContents contents = ReadStickContents(stick.path(), {}, SetupData{});
        QCOMPARE(contents.parameterFile.status, ParameterFileRead::Refused);
        QCOMPARE(contents.parameterFile.refused, why);
        QCOMPARE(ParameterFileSummary(contents),
                 StickContentsTexts::CannotReadParameterFile(QDir::toNativeSeparators(path), why));
    }

    void stickFolderThatIsNotThere_data()
    {
        QTest::addColumn<QString>("root");
        // A folder that doesn't exist under the PC folder, and an empty path for no stick chosen.
        QTest::newRow("unplugged") << "unplugged";
        QTest::newRow("none chosen") << "";
    }
    void stickFolderThatIsNotThere()
    {
        QFETCH(QString, root);
        QTemporaryDir pc;
        // The empty root stays empty rather than becoming a path under the PC folder.
        const QString gone = root.isEmpty() ? root : pc.filePath(root);
        const StickContents contents = ReadStickContents(gone, CatalogueFirmware(pc.path()), SetupData{});
        QVERIFY(!contents.stickFound);
        for (const StickFirmware& f : contents.firmware)
            QCOMPARE(f.comparison, FirmwareComparison::Unknown);
        QCOMPARE(contents.parameterFile.status, ParameterFileRead::Missing);
        // The summary quotes the native form of the path that wasn't found.
        QCOMPARE(ParameterFileSummary(contents), StickContentsTexts::NoStickFolder.arg(QDir::toNativeSeparators(gone)));
    }

    // Each slot carries the name and the shown text of the row that edits its entry: the parameter
    // grid's group and caption, the IO names grid's block and label.
    void slotsAreNamedAsTheGridsNameThem()
    {
        SetupData setup;
        ClearData(setup);
        // A distinct text per entry, so a slot tied to the wrong entry shows a wrong text.
        for (int p = 0; p < ParameterCount; ++p)
            setup.ParmSettings[std::size_t(p)].ParmValue = QStringLiteral("value %1").arg(p);
        for (int k = 0; k < InputCount; ++k)
            setup.InputDefs[std::size_t(k)].IOName = QStringLiteral("input entry %1").arg(k);
        for (int k = 0; k < OutputCount; ++k)
            setup.OutputDefs[std::size_t(k)].IOName = QStringLiteral("output entry %1").arg(k);
        for (int k = 0; k < MainBoardIOCount; ++k)
            setup.Kelvor140IODefs[std::size_t(k)].IOName = QStringLiteral("main entry %1").arg(k);
        // Empty contents, so each row's setup side comes from the setup alone, ParameterSlotCount
        // rows in all.
        const QList<StickSlot> rows = CompareSlots(ParameterFileContents{}, setup);
        QCOMPARE(rows.size(), ParameterSlotCount);

        ParmGridModel grid(setup);
        FakeDialogs dialogs;
        IONamesModel names(setup, dialogs);
        for (const StickSlot& row : rows) {
            const QByteArray where = QByteArray::number(row.slot);
            // Slots below ParameterCount are parameters: the grid row for the slot gives caption
            // and value, and the nearest heading row above it gives the group.
            if (row.slot < ParameterCount) {
                const int r = grid.rowOf(tMenuDefs(row.slot));
                QCOMPARE(grid.index(r, ParmGridModel::CaptionColumn).data().toString(), row.caption);
                QCOMPARE(grid.index(r, ParmGridModel::ValueColumn).data().toString(), row.setupText);
                int heading = r;
                while (!grid.isHeadingRow(heading))
                    --heading;
                QVERIFY2(grid.index(heading, ParmGridModel::CaptionColumn).data().toString() == row.group, where);
                continue;
            }
            // Other slots belong to the IO names grid: the group names one of its blocks, the
            // click shows that block, and exactly one of its rows from row 1 on must carry the
            // slot's caption and setup text.
            const int block = QStringList(IONamesModel::IONameRGItems()).indexOf(row.group);
            QVERIFY2(block >= 0, where);
            names.IONameRGClick(block);
            int found = 0;
            for (int r = 1; r < names.rowCount(); ++r) {
                if (names.index(r, IONamesModel::LabelColumn).data().toString() != row.caption)
                    continue;
                QVERIFY2(names.index(r, IONamesModel::NameColumn).data().toString() == row.setupText, where);
                ++found;
            }
            QVERIFY2(found == 1, where);
        }
        // The password's setup text is masked by the length of its value: "value 2" has seven
        // characters.
        QCOMPARE(rows[tmdPassword].setupText, QString(QStringLiteral("value 2").size(), Bullet));
        QCOMPARE(rows[62].caption, QStringLiteral("Input #4.12"));
        QCOMPARE(rows[63].caption, QStringLiteral("Input #1"));
        QCOMPARE(rows[65].caption, QStringLiteral("Output #1.1"));
    }

    void pageFirmwareIsWhatTheWriteWouldTake()
    {
        FakeDialogs dialogs;
        BoardPage page(stKelvorIn, ApplicationFiles[stKelvorIn], dialogs, {});
        // With no file chosen, PageFirmware gives the board's catalogue file under the root; once
        // SourceFile is set, that file instead.
        QCOMPARE(PageFirmware(page, "/pc/root"), QStringLiteral("/pc/root/KelvorIn_mf/Kelvor_InputBoard.kfwf"));
        page.SourceFile = "/elsewhere/chosen.kfwf";
        QCOMPARE(PageFirmware(page, "/pc/root"), QStringLiteral("/elsewhere/chosen.kfwf"));
    }
};

QTEST_GUILESS_MAIN(TestStickContents)
#include "TestStickContents.moc"
