/*
 * Runs the built kelvor-fwm program on bad input and holds every failure to the same rules. The
 * program must not crash and must exit non-zero. It must print nothing on standard output and
 * exactly one line on standard error that starts with the program name. It must also leave the
 * temporary folder byte for byte as it was. Each row gives arguments with {tmp} and {data}
 * placeholders, an Obstacle that the test builds in the folder before the run, and, where a setup
 * file must fail to load, that file's path, so the message can be compared with what LoadSysFile
 * reports. A second table passes raw bytes the file-name encoding cannot hold and expects exit
 * code 2.
 */
#include "CliRun.h"
#include "FolderPermissions.h"
#include "cli/CliArguments.h"
#include "firmware/FirmwareTestFiles.h"
#include "setup/SetupFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kfm;
using namespace kfm::test;

namespace {

// What a row puts in the way before the run.
enum Obstacle {
    NoObstacle,
    FileAsFirmwareFolder,  // "Klvr_bin" on the stick is a file, so the folder cannot be made
    FileAsParameterFolder, // the same for "KelvorDat"
    ReadOnlyStick,         // the stick folder may not be written (not enforced for root)
    FifoSetup              // "{tmp}/pipe.kvpf" is a FIFO that nobody writes
};

} // namespace

// Lets Obstacle serve as a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Obstacle)

class TestKelvorFwmBadInput : public QObject
{
    Q_OBJECT

    void row(const char* name, const QStringList& arguments, Obstacle obstacle = NoObstacle,
             const QString& unreadableSetup = {})
    {
        // The order of the values must match the addColumn calls: arguments, obstacle, path of the
        // setup that does not read.
        QTest::newRow(name) << arguments << obstacle << unreadableSetup;
    }

private slots:
    void failsWithOneLineAndWritesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Obstacle>("obstacle");
        // A setup file that does not read: the message must be the one the window shows for it.
        QTest::addColumn<QString>("unreadableSetup");

        // {data} becomes the KFM_TEST_DATA environment variable and {tmp} the temporary folder
        // only when the row runs, so the table holds no real paths.
        const QString broken = "{data}/SetupCutInLinkGroup.kvpf";
        const QString missing = "{tmp}/missing.kvpf";
        // fw has no --stick; the rows add --stick and --setup as they need them, and the 'no
        // stick' row uses fw as it is.
        const QStringList fw{"write-firmware", "--board", "kelvor140", "--file", "{tmp}/fw.kfwf"};
        const QStringList params{"write-params", "--setup", "{data}/CliSetupAnsi.kvpf"};

        // Rows that fail on usage leave unreadableSetup empty, so only the one-line form of their
        // message is checked.
        row("no command", {});
        row("unknown command", {"erase-stick"});
        row("unknown option", {"menu-descriptors", "--outdir", "{tmp}/out"});
        row("version: missing file", {"version", "{tmp}/missing.kfwf", "--board", "kelvor140"});
        // {tmp}/out is made as a folder before every run, so here it stands for a folder given
        // where a file is wanted.
        row("version: folder as file", {"version", "{tmp}/out", "--board", "kelvor140"});
        row("version: unknown board", {"version", "{tmp}/fw.kfwf", "--board", "kelvor160"});
        row("version: no board", {"version", "{tmp}/fw.kfwf"});
        row("version: two files", {"version", "{tmp}/fw.kfwf", "{tmp}/fw.kfwf", "--board", "kelvorin"});
        row("catalogue: missing root", {"catalogue", "--root", "{tmp}/nowhere"});
        row("write-firmware: unknown board",
            {"write-firmware", "--board", "kelvor", "--file", "{tmp}/fw.kfwf", "--stick", "{tmp}/stick"});
        row("write-firmware: missing firmware",
            {"write-firmware", "--board", "kelvorin", "--file", "{tmp}/none.kfwf", "--stick", "{tmp}/stick"});
        row("write-firmware: no stick", fw);
        row("write-firmware: missing stick folder", fw + QStringList{"--stick", "{tmp}/nostick"});
        // Each setup that should fail to load is passed again as the last value, so the exact
        // message is checked against the one LoadSysFile gives.
        row("write-firmware: setup does not read", fw + QStringList{"--stick", "{tmp}/stick", "--setup", broken},
            NoObstacle, broken);
        row("write-firmware: missing setup", fw + QStringList{"--stick", "{tmp}/stick", "--setup", missing}, NoObstacle,
            missing);
        row("write-firmware: folder cannot be made", fw + QStringList{"--stick", "{tmp}/stick"}, FileAsFirmwareFolder);
        row("write-firmware: read-only stick", fw + QStringList{"--stick", "{tmp}/stick"}, ReadOnlyStick);
        // The same bad mark lists that ParseSlotMarks refuses in the unit tests must stop
        // write-params before anything is written.
        row("write-params: range past the last slot", params + QStringList{"--stick", "{tmp}/stick", "--mark", "0-91"});
        row("write-params: backwards range", params + QStringList{"--stick", "{tmp}/stick", "--mark", "14-0"});
        row("write-params: not a list", params + QStringList{"--stick", "{tmp}/stick", "--mark", "some"});
        row("write-params: empty item", params + QStringList{"--stick", "{tmp}/stick", "--mark", "1,,2"});
        row("write-params: no mark", params + QStringList{"--stick", "{tmp}/stick"});
        row("write-params: setup does not read",
            {"write-params", "--setup", broken, "--stick", "{tmp}/stick", "--mark", "all"}, NoObstacle, broken);
        row("write-params: folder cannot be made", params + QStringList{"--stick", "{tmp}/stick", "--mark", "all"},
            FileAsParameterFolder);
        row("write-params: read-only stick", params + QStringList{"--stick", "{tmp}/stick", "--mark", "all"},
            ReadOnlyStick);
        row("export-links: setup does not read", {"export-links", "--setup", broken, "--out", "{tmp}/out"}, NoObstacle,
            broken);
        row("export-links: empty setup file",
            {"export-links", "--setup", "{data}/SetupEmpty.kvpf", "--out", "{tmp}/out"}, NoObstacle,
            "{data}/SetupEmpty.kvpf");
        row("export-links: missing setup", {"export-links", "--setup", missing, "--out", "{tmp}/out"}, NoObstacle,
            missing);
        // {tmp}/x is never made, unlike {tmp}/out.
        row("export-links: missing folder",
            {"export-links", "--setup", "{data}/CliSetupAnsi.kvpf", "--out", "{tmp}/x"});
        // {tmp}/fw.kfwf is a file written before each run, given here where a folder is wanted.
        row("menu-descriptors: file as folder", {"menu-descriptors", "--out", "{tmp}/fw.kfwf"});
        // ReadOnlyStick removes write permission from {tmp}/stick, the folder this row names as
        // output.
        row("menu-descriptors: read-only folder", {"menu-descriptors", "--out", "{tmp}/stick"}, ReadOnlyStick);
        row("normalize: setup does not read", {"normalize", "--setup", broken, "--out", "{tmp}/out/n.kvpf"}, NoObstacle,
            broken);
        row("normalize: output folder missing",
            {"normalize", "--setup", "{data}/CliSetupUtf8.kvpf", "--out", "{tmp}/x/n.kvpf"});
        row("normalize: no output", {"normalize", "--setup", "{data}/CliSetupUtf8.kvpf"});
        // The links of this file would run past the Kelvor-140's version number.
        const QString pastVersion = "{data}/SetupLinkGroupPastVersion.kvpf";
        row("write-firmware: links past the version",
            fw + QStringList{"--stick", "{tmp}/stick", "--setup", pastVersion}, NoObstacle, pastVersion);
        // The FIFO is made only for FifoSetup rows, and nothing writes into it. The run must still
        // fail, with the same message LoadSysFile gives for that path.
        const QString pipe = "{tmp}/pipe.kvpf";
        row("write-firmware: setup is a FIFO", fw + QStringList{"--stick", "{tmp}/stick", "--setup", pipe}, FifoSetup,
            pipe);
        row("normalize: setup is a FIFO", {"normalize", "--setup", pipe, "--out", "{tmp}/out/n.kvpf"}, FifoSetup, pipe);
        // A folder given as the setup file counts as a setup that does not read, and its message
        // is checked the same way.
        row("export-links: setup is a folder", {"export-links", "--setup", "{tmp}/out", "--out", "{tmp}/out"},
            NoObstacle, "{tmp}/out");
    }
    void failsWithOneLineAndWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, unreadableSetup);
        // Where folder permissions are not enforced, the read-only stick would be written to, so
        // the row is skipped rather than failed.
        if (obstacle == ReadOnlyStick && !FolderPermissionsHold())
            QSKIP("this process writes into a folder without write permission (root, or Windows)");
        if (obstacle == FifoSetup && !HasFifos)
            QSKIP("Windows has no FIFOs among its files");

        QTemporaryDir tmp;
        // Every run starts from a 120 KiB firmware image and empty stick and out folders; the
        // row's obstacle is added on top before the snapshot.
        QVERIFY(WriteFile(tmp.filePath("fw.kfwf"), FirmwareImage(120 * 1024)));
        QVERIFY(QDir().mkpath(tmp.filePath("stick")) && QDir().mkpath(tmp.filePath("out")));
        if (obstacle == FileAsFirmwareFolder)
            QVERIFY(WriteFile(tmp.filePath("stick/Klvr_bin"), "in the way"));
        if (obstacle == FileAsParameterFolder)
            QVERIFY(WriteFile(tmp.filePath("stick/KelvorDat"), "in the way"));
#ifndef _WIN32
        if (obstacle == FifoSetup)
            QVERIFY(mkfifo(QFile::encodeName(tmp.filePath("pipe.kvpf")).constData(), 0600) == 0);
#endif
        const QString stick = tmp.filePath("stick");
        if (obstacle == ReadOnlyStick)
            QFile::setPermissions(stick, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        // The guard gives the owner write access back even after a failed check. It is declared
        // after tmp, so it runs before tmp's destructor removes the folder.
        auto restore =
            qScopeGuard([&] { QFile::setPermissions(stick, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

        auto place = [&](QString text) {
            // The text is taken by value, so replace changes a copy and not the row's own
            // argument.
            return text.replace("{tmp}", tmp.path()).replace("{data}", qEnvironmentVariable("KFM_TEST_DATA"));
        };
        QStringList placed;
        for (const QString& argument : arguments)
            placed.append(place(argument));

        // The snapshot includes the obstacles, so any file the run makes, changes or removes fails
        // the final comparison.
        const auto before = FolderSnapshot(tmp.path());
        const CliRun run = RunFwm(placed, tmp.filePath("out"));
        QVERIFY(!run.crashed);
        QVERIFY(run.exitCode != 0);
        QCOMPARE(run.out, QByteArray());
        // The message must be one line: it starts with the program name and a colon, ends in a
        // single LF and contains no CR. The text is shown if the check fails.
        QVERIFY2(run.err.startsWith("kelvor-fwm: ") && run.err.endsWith('\n') && run.err.count('\n') == 1 &&
                     !run.err.contains('\r'),
                 run.err.constData());
        if (!unreadableSetup.isEmpty()) {
            SetupData data;
            ParmStrings strings;
            // The same path must fail to load here as well, and the run's line must be that error
            // passed through OneLine, as the window shows it.
            const auto error = LoadSysFile(place(unreadableSetup), data, strings);
            QVERIFY(error);
            QCOMPARE(QString::fromUtf8(run.err), "kelvor-fwm: " + OneLine(error->message()) + "\n");
        }
        QCOMPARE(FolderSnapshot(tmp.path()), before);
    }

    // A path whose bytes the file-name encoding cannot hold would be written under another name (the
    // bad byte turned into U+FFFD): it is refused, naming the bytes as given.
    void pathsTheFileNameEncodingCannotHold_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        const QByteArray setup = "{data}/CliSetupUtf8.kvpf";
        QTest::newRow("normalize --out") << QList<QByteArray>{"normalize", "--setup", setup, "--out",
                                                              "{tmp}/bad\xff.kvpf"};
        QTest::newRow("normalize --setup")
            << QList<QByteArray>{"normalize", "--setup", "{tmp}/in\xc0\xaf.kvpf", "--out", "{tmp}/n.kvpf"};
        QTest::newRow("export-links --out, a surrogate")
            << QList<QByteArray>{"export-links", "--setup", setup, "--out", "{tmp}/\xed\xa0\x80"};
        QTest::newRow("write-params --stick, a cut character")
            << QList<QByteArray>{"write-params", "--setup", setup, "--stick", "{tmp}/s\xe2\x82", "--mark", "all"};
        // A path joined to --out by '=' in a single argument must be checked as well.
        QTest::newRow("--out=, one argument") << QList<QByteArray>{"menu-descriptors", "--out={tmp}/\xfe"};
    }
    void pathsTheFileNameEncodingCannotHold()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows hands a program its arguments as UTF-16 text, never as bytes of a file-name encoding");
#endif
        QFETCH(QList<QByteArray>, arguments);
        QTemporaryDir tmp;
        QVERIFY(QDir().mkpath(tmp.filePath("out")));
        QList<QByteArray> placed;
        // Placeholders are replaced with the encoded temporary and data paths, so the only bytes
        // outside the encoding are the ones the row itself carries.
        for (QByteArray argument : arguments)
            placed.append(argument.replace("{tmp}", QFile::encodeName(tmp.path()))
                              .replace("{data}", QFile::encodeName(qEnvironmentVariable("KFM_TEST_DATA"))));
        const auto before = FolderSnapshot(tmp.path());
        const CliRun run = RunFwmRaw(placed, tmp.filePath("out"));
        QVERIFY(!run.crashed);
        // Exactly 2 is required here, unlike the rows above, which accept any non-zero code.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.startsWith("kelvor-fwm: ") && run.err.count('\n') == 1, run.err.constData());
        QVERIFY2(run.err.contains("file-name encoding"), run.err.constData());
        // Nothing may be written, neither under the bad name nor under any other.
        QCOMPARE(FolderSnapshot(tmp.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmBadInput)
#include "TestKelvorFwmBadInput.moc"
