/*
 * Runs the kelvor-fwm file commands (version, catalogue, export-links, menu-descriptors,
 * normalize) and the help and version options. Each result is held against what the library code
 * behind the window produces for the same input: ReadVersionText, BoardPage, BuildLinkDataText,
 * BuildMenuDescriptors and EncodeSetupLines. This makes the tests assert that command line and
 * window agree, without fixing most texts by hand. Firmware images are built on the fly with a
 * version word placed at a board's offset, and setup files come from DataFile.
 */
#include "CliRun.h"
#include "fakes/FakeDialogs.h"
#include "firmware/BoardPage.h"
#include "firmware/FirmwareTestFiles.h"
#include "firmware/FirmwareVersion.h"
#include "links/LinkDataExport.h"
#include "links/MenuDescriptors.h"
#include "setup/SetupFile.h"
#include "shell/BuildInfo.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// The order is taken as the tSystem numbering: an index into this list is cast to tSystem, and
// BoardArguments[b] names board b.
const QStringList BoardArguments{"kelvor140", "kelvor180", "kelvorin", "kelvorout"};

// The setup data as the window has it after start-up and "File Open" of the file.
SetupData WindowData(const QString& file, ParmStrings& strings)
{
    // ClearData and the emptied strings give the state of a freshly started window before the
    // load.
    SetupData data;
    ClearData(data);
    strings = {};
    const auto error = LoadSysFile(file, data, strings);
    // A load error is only logged, so a bad load shows up as a mismatch in the later comparison.
    if (error)
        qWarning() << error->message();
    return data;
}

QByteArray FirmwareWithVersion(qsizetype size, std::uint32_t offset, std::uint32_t value)
{
    QByteArray image = FirmwareImage(size);
    // Writes the value little-endian and drops any byte at or past the end of the image. For 1234
    // at offset o, the bytes 0xD2, 0x04, 0x00, 0x00 go to o through o+3.
    for (int i = 0; i < 4 && offset + i < std::uint32_t(size); ++i)
        image[offset + i] = char(value >> (8 * i) & 0xFF);
    return image;
}

QByteArray Line(const QString& text)
{
    // Native separators and a trailing newline match a path line as the program prints it.
    return (QDir::toNativeSeparators(text) + "\n").toUtf8();
}

} // namespace

class TestKelvorFwmFiles : public QObject
{
    Q_OBJECT

private slots:
    void versionAsTheCatalogueReadsIt_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<std::uint32_t>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kelvor140 at its offset") << "kelvor140" << qsizetype(120 * 1024) << 1234u << "1.23";
        QTest::newRow("kelvorin at the other offset") << "kelvorin" << qsizetype(120 * 1024) << 256u << "2.56";
        QTest::newRow("kelvor140 too short") << "kelvor140" << qsizetype(114432) << 999u << "X.XX";
        QTest::newRow("kelvorout erased slot") << "kelvorout" << qsizetype(60000) << 0xFFFFFFFFu << "4.29";
        QTest::newRow("kelvor180 bytes cut off") << "kelvor180" << qsizetype(48898) << 0x0001F4FFu << "";
    }
    void versionAsTheCatalogueReadsIt()
    {
        QFETCH(QString, board);
        QFETCH(qsizetype, size);
        QFETCH(std::uint32_t, value);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // indexOf gives the board's position in BoardArguments, which is used as its tSystem
        // value.
        const tSystem system = tSystem(BoardArguments.indexOf(board));
        const QString file = dir.filePath("firmware.kfwf");
        QVERIFY(WriteFile(file, FirmwareWithVersion(size, BoardDefs[system].VersionOffset, value)));
        // The text the catalogue's own reader gets is the reference for the command's output.
        const QString core = ReadVersionText(file, BoardDefs[system].VersionOffset);
        // An empty expected text skips the fixed comparison, so that row only checks that command
        // and library agree.
        if (!expected.isEmpty())
            QCOMPARE(core, expected);
        const CliRun run = RunFwm({"version", file, "--board", board});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, (core + "\n").toUtf8());
    }

    // Both a given root and the program's own root, with boards found and missing.
    void catalogueAsTheBoardPagesList_data()
    {
        QTest::addColumn<bool>("defaultRoot");
        QTest::newRow("--root") << false;
        QTest::newRow("program's catalogue root") << true;
    }
    void catalogueAsTheBoardPagesList()
    {
        QFETCH(bool, defaultRoot);
#ifdef Q_OS_WIN
        if (defaultRoot)
            QSKIP("Windows names the local application data folder itself; no variable points it elsewhere");
#endif
        QTemporaryDir home;
        // With defaultRoot, the files go where the program looks by default once XDG_DATA_HOME
        // points at home/data. Otherwise they go into a folder passed with --root.
        const QString root = defaultRoot ? home.filePath("data/KelvorFirmwareManager/") : home.filePath("catalogue");
        const QByteArray k140 = FirmwareWithVersion(120 * 1024, 114432, 2051);
        QVERIFY(WriteFile(root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", k140));
        QVERIFY(WriteFile(root + "/KelvorOut_mf/Kelvor_RelayBoard.kfwf", FirmwareImage(1000)));
        // A file under another board's name is not that board's file.
        QVERIFY(WriteFile(root + "/KelvorIn_mf/Kelvor_RelayBoard.kfwf", FirmwareImage(1000)));
        // Gives the Kelvor140 file a known modification time before both the command and the pages
        // read it.
        QVERIFY(SetModified(root + "/Kelvor140_mf/Kelvor140_GPRS.kfwf", QDateTime({2023, 5, 17}, {14, 3, 22})));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both runs get the redirected data home, and only the default-root run relies on it.
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        const CliRun run =
            defaultRoot ? RunFwm({"catalogue"}, {}, env) : RunFwm({"catalogue", "--root", root}, {}, env);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);

        FakeDialogs dialogs;
        QByteArray expected;
        int found = 0;
        for (int b = 0; b < SystemCount; ++b) {
            // Each BoardPage is activated on the same root, as the window does, and its model
            // supplies the expected fields.
            BoardPage page(tSystem(b), ApplicationFiles[b], dialogs, {});
            page.activate(root);
            // Only bit 0 of FilesFoundOnPC decides whether the board counts as found.
            const bool isFound = page.FilesFoundOnPC & 1;
            found += isFound;
            const int row = FilesOnPCModel::FixedRows;
            // One tab-separated line per board: the board argument, the native path of its first
            // application file, and found or not found. Then come model columns 2 to 4 of row
            // FixedRows, or three empty fields for a board that is missing.
            QStringList fields{BoardArguments[b],
                               QDir::toNativeSeparators(page.ListPathFileName + "/" + ApplicationFiles[b][0].FileName),
                               isFound ? "found" : "not found"};
            for (int column = 2; column <= 4; ++column)
                fields << (isFound ? page.model().cell(row, column) : QString());
            expected += (fields.join('\t') + "\n").toUtf8();
        }
        // Exactly two of the four boards are found; the copy in KelvorIn_mf under another board's
        // file name must not count.
        QCOMPARE(found, 2);
        QCOMPARE(run.out, expected);
        // 2051 written at offset 114432 of the Kelvor140 image must show as 2.05 in a field of its
        // line.
        QVERIFY(run.out.contains("\t2.05\t"));
    }

    void exportLinksAsTheWindowExports_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("intoCurrentFolder");
        QTest::newRow("Windows-1252 setup, --out") << "CliSetupAnsi.kvpf" << false;
        QTest::newRow("UTF-8 setup, current folder") << "CliSetupUtf8.kvpf" << true;
        QTest::newRow("UTF-16 setup") << "CliSetupUtf16LE.kvpf" << false;
        QTest::newRow("no links") << "CliSetupNoLinks.kvpf" << true;
    }
    void exportLinksAsTheWindowExports()
    {
        QFETCH(QString, setup);
        QFETCH(bool, intoCurrentFolder);
        QTemporaryDir dir;
        const QString file = dir.filePath("LinkData.txt");
        const CliRun run = intoCurrentFolder
                               ? RunFwm({"export-links", "--setup", DataFile(setup)}, dir.path())
                               : RunFwm({"export-links", "--setup", DataFile(setup), "--out", dir.path()});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 Line(intoCurrentFolder ? QDir(QDir(dir.path()).canonicalPath()).filePath("LinkData.txt") : file));
        ParmStrings strings;
        const SetupData data = WindowData(DataFile(setup), strings);
        // Both branches write LinkData.txt into dir, so the same file is compared with the text
        // built from the setup as the window loads it.
        QCOMPARE(ReadFile(file), BuildLinkDataText(data.LinkData));
    }

    void menuDescriptorsAsTheWindowWrites_data()
    {
        QTest::addColumn<bool>("intoCurrentFolder");
        QTest::newRow("--out") << false;
        QTest::newRow("current folder") << true;
    }
    void menuDescriptorsAsTheWindowWrites()
    {
        QFETCH(bool, intoCurrentFolder);
        QTemporaryDir dir;
        // A file already there must be overwritten, so neither the stale content nor its CRLF may
        // survive.
        QVERIFY(WriteFile(dir.filePath("MenuDescriptors.c"), "old content\r\n")); // replaced without asking
        const CliRun run = intoCurrentFolder ? RunFwm({"menu-descriptors"}, dir.path())
                                             : RunFwm({"menu-descriptors", "--out", dir.path()});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadFile(dir.filePath("MenuDescriptors.c")), BuildMenuDescriptors());
    }

    void normalizeAsTheWindowSaves_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("Windows-1252") << "CliSetupAnsi.kvpf" << QByteArray();
        // mark is the byte order mark the normalized file must keep: none for Windows-1252, EF BB
        // BF for UTF-8 and FF FE for UTF-16 LE.
        QTest::newRow("UTF-8 with lone LF") << "CliSetupUtf8.kvpf" << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16 LE") << "CliSetupUtf16LE.kvpf" << QByteArray("\xFF\xFE");
        QTest::newRow("two links") << "SetupTwoLinks.kvpf" << QByteArray();
    }
    void normalizeAsTheWindowSaves()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, mark);
        QTemporaryDir dir;
        const QString out = dir.filePath("normalized.kvpf");
        const CliRun run = RunFwm({"normalize", "--setup", DataFile(setup), "--out", out});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, Line(out));
        ParmStrings strings;
        const SetupData data = WindowData(DataFile(setup), strings);
        // The expected bytes come from the strings as the window builds them for saving.
        CreateStringListData(data, strings);
        const QByteArray written = ReadFile(out);
        QCOMPARE(written, EncodeSetupLines(strings));
        // The mark must lead the file once and not twice. With an empty mark, startsWith is always
        // true, so only the byte comparison above counts.
        QVERIFY(written.startsWith(mark) && (mark.isEmpty() || !written.startsWith(mark + mark)));
        // Normalizing twice changes nothing more.
        const QString again = dir.filePath("again.kvpf");
        QCOMPARE(RunFwm({"normalize", "--setup", out, "--out", again}).exitCode, 0);
        // Running normalize on its own output must give identical bytes.
        QCOMPARE(ReadFile(again), written);
    }

    void everyCommandHasHelp_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        QTest::newRow("catalogue") << "catalogue"
                                   << "--root";
        QTest::newRow("version") << "version"
                                 << "--board";
        QTest::newRow("sticks") << "sticks"
                                << "--help";
        QTest::newRow("write-firmware") << "write-firmware"
                                        << "--setup";
        QTest::newRow("write-params") << "write-params"
                                      << "--mark";
        QTest::newRow("export-links") << "export-links"
                                      << "--out";
        QTest::newRow("menu-descriptors") << "menu-descriptors"
                                          << "--out";
        QTest::newRow("normalize") << "normalize"
                                   << "--setup";
    }
    void everyCommandHasHelp()
    {
        QFETCH(QString, command);
        QFETCH(QString, option);
        QTemporaryDir dir;
        // The command runs in an empty folder that must still be empty afterwards, so help writes
        // no file.
        const CliRun run = RunFwm({command, "--help"}, dir.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QVERIFY(run.out.startsWith(("Usage: kelvor-fwm " + command + " [options]").toUtf8()));
        QVERIFY(run.out.contains(option.toUtf8()));
        QVERIFY(QDir(dir.path()).isEmpty());
        const CliRun program = RunFwm({"--help"});
        QCOMPARE(program.exitCode, 0);
        // The top-level help lists each command on its own line, indented by two spaces.
        QVERIFY(program.out.contains(("  " + command + "\n").toUtf8()));
    }

    void versionNamesTheProgramsVersion()
    {
        const CliRun run = RunFwm({"--version"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray("kelvor-fwm ") + FileVersion + '\n');
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmFiles)
#include "TestKelvorFwmFiles.moc"
