/*
 * Checks that the kelvor-fwm command line writes the same bytes to a stick as the window's write
 * commands do, and that it lists sticks as the platform lister sees them. Each write test runs the
 * program into one temporary stick folder, then drives a StickWriterRig-based Window over the same
 * inputs into a second folder, and compares the two files byte for byte. The sticks tests compare
 * the listing with CreatePlatformStickLister directly. They also use a FAT image mounted through
 * FUSE, whose appearance in the listing depends on the deployment file passed with --config.
 */
#include "CliRun.h"
#include "cli/CliCommands.h"
#include "fakes/FakeDialogs.h"
#include "firmware/FirmwareTestFiles.h"
#include "firmware/StickImage.h"
#include "firmware/StickWriter.h"
#include "firmware/StickWriterRig.h"
#include "platform/FatImage.h"
#include "platform/FuseUnmount.h"
#include "platform/StickListerFactory.h"
#include "setup/SetupFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kfm;
using namespace kfm::test;

// Lets the slotList column of the parameter data table hold a QList<int> for QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Index i of both BoardArguments and BoardPages belongs to tSystem value i.
// firmwareAsTheWindowWritesIt turns a --board name into a tSystem by its position here and then
// picks the page by that value, so the two lists must keep the same order.
const QStringList BoardArguments{"kelvor140", "kelvor180", "kelvorin", "kelvorout"};
const std::array<ActivePage, SystemCount> BoardPages{ActivePage::Kelvor140, ActivePage::Kelvor180, ActivePage::KelvorIn,
                                                     ActivePage::KelvorOut};

// The window's write command with its own setup data, as after start-up and "File Open".
struct Window : StickWriterRig
{
    // Starts from cleared setup data; with an empty name it stays cleared, as for the "empty
    // links" row. A load error is only logged, so a later comparison is what fails.
    explicit Window(const QString& setupFile)
    {
        ClearData(setup);
        if (!setupFile.isEmpty()) {
            if (const auto error = LoadSysFile(setupFile, setup, parmStrings))
                qWarning() << error->message();
        }
    }
    // True only when exactly one dialog appeared and it was an information box; a warning, or a
    // second dialog, counts as a failed write.
    bool confirmed() const { return dialogs.shown.size() == 1 && dialogs.shown[0].kind == MsgKind::Information; }
};

// Slot numbers as the board reads the parameter file: parameters, expansion inputs, main-board
// inputs, expansion outputs, main-board outputs.
bool& SlotFlag(SetupData& data, int slot)
{
    // Worked slots: 14 goes to ParmSettings[14], 15 to InputDefs[0], 62 to InputDefs[47], 64 to
    // Kelvor140IODefs[1] and 88 to OutputDefs[23]. Slot 89 goes to Kelvor140IODefs[2] and 90 to
    // Kelvor140IODefs[3], continuing after the two entries that slots 63 and 64 use.
    if (slot < 15)
        return data.ParmSettings[slot].IOUpdate;
    if (slot < 63)
        return data.InputDefs[slot - 15].IOUpdate;
    if (slot < 65)
        return data.Kelvor140IODefs[slot - 63].IOUpdate;
    if (slot < 89)
        return data.OutputDefs[slot - 65].IOUpdate;
    return data.Kelvor140IODefs[slot - 89 + 2].IOUpdate;
}

// Inclusive at both ends, so Range(0, 90) holds 91 slots, and a first past the last gives an empty
// list.
QList<int> Range(int first, int last)
{
    QList<int> slotList;
    for (int slot = first; slot <= last; ++slot)
        slotList.append(slot);
    return slotList;
}

} // namespace

class TestKelvorFwmStick : public QObject
{
    Q_OBJECT

private slots:
    void firmwareAsTheWindowWritesIt_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("patched");
        QTest::newRow("kelvor140 with the setup's links")
            << "kelvor140" << qsizetype(120 * 1024) << "CliSetupAnsi.kvpf" << true;
        QTest::newRow("kelvor140 with empty links") << "kelvor140" << qsizetype(120 * 1024) << "" << true;
        // 98305 is one byte past 98304, the length the next row names as no longer than the
        // offset; that row expects an unpatched image while this one expects a patched one.
        QTest::newRow("kelvor140 block past the end")
            << "kelvor140" << qsizetype(98305) << "CliSetupUtf16LE.kvpf" << true;
        QTest::newRow("kelvor140 no longer than the offset")
            << "kelvor140" << qsizetype(98304) << "CliSetupUtf8.kvpf" << false;
        QTest::newRow("kelvor180 copy") << "kelvor180" << qsizetype(50000) << "CliSetupAnsi.kvpf" << false;
        QTest::newRow("kelvorin") << "kelvorin" << qsizetype(50000) << "" << false;
        QTest::newRow("kelvorout ignores links") << "kelvorout" << qsizetype(100000) << "CliSetupAnsi.kvpf" << false;
    }
    void firmwareAsTheWindowWritesIt()
    {
        QFETCH(QString, board);
        QFETCH(qsizetype, size);
        QFETCH(QString, setup);
        QFETCH(bool, patched);
        // Relies on the order of BoardArguments; every data row names a board from that list.
        const tSystem system = tSystem(BoardArguments.indexOf(board));
        QTemporaryDir pc, cliStick, windowStick;
        const QString source = pc.filePath("firmware.kfwf");
        const QByteArray image = FirmwareImage(size, char(system));
        QVERIFY(WriteFile(source, image));
        // A fixed modification time lets the kelvor180 row check that the copy keeps the source's
        // time.
        QVERIFY(SetModified(source, QDateTime({2022, 1, 2}, {3, 4, 6})));
        const QString setupFile = setup.isEmpty() ? QString() : DataFile(setup);

        QStringList arguments{"write-firmware", "--board", board, "--file", source, "--stick", cliStick.path()};
        if (!setupFile.isEmpty())
            arguments << "--setup" << setupFile;
        // The run must leave nothing on stderr, exit with 0, and print exactly the written path in
        // native spelling followed by one newline.
        const CliRun run = RunFwm(arguments);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QString written = StickFirmwarePath(cliStick.path(), system);
        QCOMPARE(run.out, (QDir::toNativeSeparators(written) + "\n").toUtf8());

        // The window gets the same setup file and source but writes onto a separate stick, so the
        // two outputs can be compared.
        Window window(setupFile);
        window.pages[system]->SourceFile = source;
        window.writer->USBWriteToStick(BoardPages[system], {1, windowStick.path(), "FAT32", true});
        QVERIFY(window.confirmed());
        const QByteArray expected = ReadFile(StickFirmwarePath(windowStick.path(), system));
        QCOMPARE(ReadFile(written), expected);
        // patched tells whether the bytes on the stick differ from the source; the kelvor180,
        // kelvorin and kelvorout rows expect a plain copy, and the source itself must stay
        // untouched.
        QCOMPARE(expected != image, patched);
        QCOMPARE(ReadFile(source), image);
        if (system == stKelvor180)
            QCOMPARE(QFileInfo(written).lastModified(), QFileInfo(source).lastModified());
        // Only the firmware folder was made on the stick.
        QCOMPARE(QDir(cliStick.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Klvr_bin"});
    }

    void parametersAsTheWindowWritesThem_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QList<int>>("slotList");
        QTest::newRow("all, Windows-1252") << "CliSetupAnsi.kvpf"
                                           << "all" << Range(0, 90);
        QTest::newRow("list, UTF-8 with mark") << "CliSetupUtf8.kvpf"
                                               << "0-14,63,90" << Range(0, 14) + QList{63, 90};
        QTest::newRow("main-board output #2, UTF-16") << "CliSetupUtf16LE.kvpf"
                                                      << "90" << QList{90};
        QTest::newRow("none, UTF-8: only the mark") << "CliSetupUtf8.kvpf"
                                                    << "none" << QList<int>{};
        QTest::newRow("none, Windows-1252: empty") << "CliSetupAnsi.kvpf"
                                                   << "none" << QList<int>{};
        QTest::newRow("ranges over inputs and outputs")
            << "CliSetupAnsi.kvpf"
            << "14-16,62-65,88-89" << QList{14, 15, 16, 62, 63, 64, 65, 88, 89};
    }
    void parametersAsTheWindowWritesThem()
    {
        QFETCH(QString, setup);
        QFETCH(QString, marks);
        QFETCH(QList<int>, slotList);
        QTemporaryDir cliStick, windowStick;
        QVERIFY(WriteFile(StickParameterPath(cliStick.path()), "an older parameter file")); // replaced
        const CliRun run =
            RunFwm({"write-params", "--setup", DataFile(setup), "--stick", cliStick.path(), "--mark", marks});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QString written = StickParameterPath(cliStick.path());
        QCOMPARE(run.out, (QDir::toNativeSeparators(written) + "\n").toUtf8());

        Window window(DataFile(setup));
        // The window takes no mark text, so each slot the --mark value stands for is flagged by
        // hand. For "0-14,63,90" that is the fifteen parameter slots, the first main-board input
        // and main-board output #2.
        for (int slot : slotList)
            SlotFlag(window.setup, slot) = true;
        window.writer->USBWriteToStickParms({1, windowStick.path(), "FAT32", true});
        QVERIFY(window.confirmed());
        const QByteArray expected = ReadFile(StickParameterPath(windowStick.path()));
        QCOMPARE(ReadFile(written), expected);
        // The window leaves one parameter line per marked slot, so the "none" rows expect zero
        // lines.
        QCOMPARE(window.parmStrings.lines.size(), slotList.size());
    }

    void sticksAsTheListerListsThem()
    {
        const CliRun run = RunFwm({"sticks"});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QByteArray expected;
        // One StickLine per stick, in the lister's order; with no stick plugged in, both sides are
        // empty and still equal.
        for (const StickInfo& stick : CreatePlatformStickLister()->sticks())
            expected += (CliCommands::StickLine(stick) + "\n").toUtf8();
        QCOMPARE(run.out, expected);
    }

    // The deployment file's [Sticks] ListAllFatVolumes reaches the listing: a FAT image mounted
    // through FUSE (no USB device behind it) is listed only when the file says so.
    void sticksHonourTheDeploymentFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("listed");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("absent") << "" << false;
    }
    void sticksHonourTheDeploymentFile()
    {
        QFETCH(QString, value);
        QFETCH(bool, listed);
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        // Without the fusefat tool or an openable /dev/fuse no FAT image can be mounted, so the
        // row is skipped rather than failed.
        if (fusefat.isEmpty() || !QFileInfo("/dev/fuse").isReadable())
            QSKIP("needs fusefat and a /dev/fuse this user may open");
        QTemporaryDir dir;
        const QString image = MakeFatImage(dir.filePath("stick.img"), 32, 40000, "KELVOR");
        QVERIFY(!image.isEmpty());
        const QString point = dir.filePath("mnt");
        QVERIFY(QDir().mkpath(point));
        QFile ini(dir.filePath("deploy.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The "absent" row leaves the file empty, so the key is missing altogether.
        if (!value.isEmpty())
            ini.write("[Sticks]\nListAllFatVolumes=" + value.toUtf8() + "\n");
        ini.close();
        QCOMPARE(QProcess::execute(fusefat, {"-o", "rw+", image, point}), 0);
        // The guard unmounts even when a later QCOMPARE returns early.
        auto unmount = qScopeGuard([&] { UnmountFuse(point); });

        const CliRun run = RunFwm({"sticks", "--config", ini.fileName()});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // The listing line for the mount shows the mount point, two tabs with nothing between
        // them, and FAT32; only the "true" row expects it.
        QCOMPARE(run.out.contains((point + "\t\tFAT32\t").toUtf8()), listed);
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmStick)
#include "TestKelvorFwmStick.moc"
