/*
 * Runs the kelvor-fwm eject command and the in-process CliEject::eject against a UDisks2Peer
 * reached through DBUS_SYSTEM_BUS_ADDRESS. Each test checks the exit code, the exact stdout and
 * stderr texts and what the peer recorded. A plain folder or a FUSE-mounted FAT image must be
 * refused before any bus call. For a managed stick, a FakeSysfs tree and a hand-written mountinfo
 * file are handed to UDisks2StickEjector through LinuxStickPaths, so the ejector resolves the
 * mount point to a device without reading the real system.
 */
#include "CliRun.h"
#include "cli/CliEject.h"
#include "peers/UDisks2Peer.h"
#include "platform/FakeSysfs.h"
#include "platform/FatImage.h"
#include "platform/FuseUnmount.h"
#include "platform/linux/UDisks2StickEjector.h"
#include "usb/EjectTexts.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// Copies the current environment and only redirects the system bus to the peer, so the child
// process talks to the peer and not to the machine's UDisks2.
QProcessEnvironment OnBus(const UDisks2Peer& peer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", peer.address());
    return environment;
}

// Looks for the point as a space-delimited field of the mountinfo table; a failed open counts as
// not mounted.
bool Mounted(const QString& point)
{
    QFile table("/proc/self/mountinfo");
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(" " + point.toUtf8() + " ");
}

} // namespace

class TestKelvorFwmEject : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test is skipped, not failed, when the peer cannot run here, and the reason text
        // becomes the skip message.
        if (const QString why = UDisks2Peer::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    // confirmedOnlyByTheSystem sets the variable in this process with qputenv, and unsetting it
    // after every test keeps a stopped peer's address out of the next test.
    void cleanup() { qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    // A folder that stands for a stick is fine for writing, but there is nothing to eject.
    void plainFolderRefusedWithoutACall()
    {
        QTemporaryDir dir;
        UDisks2Peer peer({});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        const CliRun run = RunFwm({"eject", "--stick", dir.path()}, {}, OnBus(peer));
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err), "kelvor-fwm: " + EjectTexts::NotMounted(dir.path()) + "\n");
        // An empty call list shows the refusal happened before the bus was asked anything.
        QCOMPARE(peer.calls(), QStringList());
    }

    // A stick image mounted through FUSE is listed as a stick, but it is no drive: it stays mounted.
    void fuseImageRefusedWithoutACall()
    {
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        if (fusefat.isEmpty() || QStandardPaths::findExecutable("fusermount").isEmpty() ||
            !QFileInfo("/dev/fuse").isReadable())
            QSKIP("needs fusefat, fusermount and a /dev/fuse this user may open");
        QTemporaryDir dir;
        const QString image = MakeFatImage(dir.filePath("stick.img"), 32, 40000, "KELVOR");
        QVERIFY(!image.isEmpty());
        const QString point = dir.filePath("KELVOR");
        QVERIFY(QDir().mkpath(point));
        QCOMPARE(QProcess::execute(fusefat, {"-o", "rw+", image, point}), 0);
        // The guard unmounts even when a later QVERIFY returns early, so no FUSE mount outlives
        // the test.
        auto unmount = qScopeGuard([&] { UnmountFuse(point); });
        UDisks2Peer peer({});
        QVERIFY2(peer.started(), qPrintable(peer.error()));

        const CliRun run = RunFwm({"eject", "--stick", point}, {}, OnBus(peer));
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromUtf8(run.err), "kelvor-fwm: " + EjectTexts::FuseImage(point) + "\n");
        QCOMPARE(peer.calls(), QStringList());
        // The refused eject must have left the image mounted.
        QVERIFY(Mounted(point));
    }

    void stickIsRequired()
    {
        const CliRun run = RunFwm({"eject"});
        // Exit code 2 is the usage error, as against 1 for a refused eject.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QByteArray("kelvor-fwm: the option --stick is required\n"));
    }

    void listedInTheHelp()
    {
        const CliRun run = RunFwm({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("\n  eject\n"));
        const CliRun own = RunFwm({"eject", "--help"});
        QCOMPARE(own.exitCode, 0);
        QVERIFY(own.out.startsWith("Usage: kelvor-fwm eject [options]"));
        QVERIFY(own.out.contains("--stick <DIR>"));
    }

    // The command's answer on a USB stick that UDisks2 manages (a machine in a folder, as the window's
    // tests make it): "Safe to remove" and success only when the system confirmed the eject.
    void confirmedOnlyByTheSystem_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("failure");
        // An empty busy text means the peer confirms the eject. Otherwise that text is the peer's
        // answer, and it must come back wrapped by EjectTexts::Busy with nothing printed.
        QTest::newRow("ejected") << ""
                                 << "Safe to remove\n"
                                 << "";
        QTest::newRow("busy") << "Error unmounting /dev/sdx1: target is busy"
                              << "" << EjectTexts::Busy("Error unmounting /dev/sdx1: target is busy");
    }
    void confirmedOnlyByTheSystem()
    {
        QFETCH(QString, busy);
        QFETCH(QString, printed);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        FakeSysfs sys(dir.filePath("sys"));
        const QString disk = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdx";
        // The partition's numbers 8:113 are the ones the mountinfo line below names, which ties
        // the mount point to sdx1.
        sys.addDisk(disk, 8, 112, true, 80000);
        sys.addPartition(disk, "sdx1", 8, 113, 80000);
        const QString point = dir.filePath("KELVOR");
        QVERIFY(QDir().mkpath(point));
        LinuxStickPaths paths;
        paths.mountInfo = dir.filePath("mountinfo");
        paths.sysRoot = sys.root();
        QFile table(paths.mountInfo);
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("60 28 8:113 / " + point.toUtf8() + " rw - vfat /dev/sdx1 rw\n");
        table.close();
        UDisks2Peer peer({.busy = busy});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        // The ejector runs inside this process, so the bus address goes into this process's own
        // environment.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());

        UDisks2StickEjector ejector(paths);
        QString out;
        QTextStream stream(&out);
        QCOMPARE(CliEject::eject(ejector, point, stream), failure);
        QCOMPARE(out, printed);
        // The peer records one change fewer when it answers busy.
        QCOMPARE(peer.changes().size(), busy.isEmpty() ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmEject)
#include "TestKelvorFwmEject.moc"
