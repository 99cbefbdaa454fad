#include "FakeSysfs.h"
#include "peers/UDisks2Peer.h"
#include "platform/linux/UDisks2StickEjector.h"
#include "usb/EjectTexts.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kfm;
using namespace kfm::test;

// Registered so the QTest data columns can hold these enum values.
Q_DECLARE_METATYPE(LinuxEjectTarget::Kind)
Q_DECLARE_METATYPE(EjectResult::Outcome)

namespace {

const QString SataDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
// Stick and USB hard disk use sdx and sdy; the tables below refer to their partitions by the
// numbers 8:113 and 8:129 given in Machine.
const QString UsbStick = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdx";
const QString DataDisk = "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sdb";
const QString UsbHardDisk = "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdy";

// A machine in a folder: a SATA system disk with a FAT partition, a second SATA disk with a FAT
// volume, a USB stick, a USB hard disk that says it is fixed, a stick image mounted through FUSE, a
// memory file system and a plain folder.
struct Machine
{
    // Builds everything under one temporary folder: the fake sysfs under sys, a folder per volume
    // under media and a mountinfo file; paths then hands these locations, with by-label and dev
    // paths, to the code under test.
    Machine()
    {
        sys = std::make_unique<FakeSysfs>(dir.filePath("sys"));
        sys->addDisk(SataDisk, 8, 0, false, 1000215216);
        sys->addPartition(SataDisk, "sda2", 8, 2, 900000000);
        sys->addPartition(SataDisk, "sda3", 8, 3, 90000000);
        sys->addDisk(DataDisk, 8, 16, false, 62500000);
        sys->addPartition(DataDisk, "sdb1", 8, 17, 62500000);
        // The stick is flagged removable; the USB hard disk and both SATA disks are not, so only
        // the USB path sets the hard disk apart from the data disk.
        sys->addDisk(UsbStick, 8, 112, true, 80000);
        sys->addPartition(UsbStick, "sdx1", 8, 113, 80000);
        sys->addDisk(UsbHardDisk, 8, 128, false, 1953525168);
        sys->addPartition(UsbHardDisk, "sdy1", 8, 129, 1953523120);
        // Every folder exists, FOLDER included though no mount line names it, so it stands for a
        // plain unmounted folder.
        for (const char* folder : {"KELVOR STICK", "BACKUP", "IMAGE", "DATA", "SYSTEM FAT", "RAM", "FOLDER"})
            QDir(dir.path()).mkpath(QString("media/") + folder);
        paths.mountInfo = dir.filePath("mountinfo");
        paths.sysRoot = sys->root();
        paths.byLabel = dir.filePath("by-label");
        paths.devRoot = dir.filePath("dev");
        QFile table(paths.mountInfo);
        if (table.open(QIODevice::WriteOnly))
            table.write(mountInfo());
    }
    QString point(const QString& name) const { return dir.filePath("media/" + name); }
    // Builds one mount line below the root mount 28, escaping spaces as \040: line(60, "8:113",
    // "KELVOR STICK", "vfat", "/dev/sdx1") gives 60 28 8:113 / then the folder ending in
    // KELVOR\040STICK, then rw,nosuid - vfat /dev/sdx1 rw.
    QByteArray line(int id, const char* numbers, const QString& name, const char* type, const char* source) const
    {
        return QByteArray::number(id) + " 28 " + numbers + " / " + point(name).toUtf8().replace(" ", "\\040") +
               " rw,nosuid - " + type + " " + source + " rw\n";
    }
    QByteArray mountInfo() const
    {
        // The root on sda2 marks sda as the system disk, which is why the FAT on sda3 comes out
        // NotRemovable rather than FixedDisk.
        return "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n" + line(60, "8:113", "KELVOR STICK", "vfat", "/dev/sdx1") +
               line(61, "8:129", "BACKUP", "vfat", "/dev/sdy1") + line(62, "0:55", "IMAGE", "fuse.fusefat", "fusefat") +
               line(63, "8:17", "DATA", "vfat", "/dev/sdb1") + line(64, "8:3", "SYSTEM FAT", "vfat", "/dev/sda3") +
               line(65, "0:60", "RAM", "tmpfs", "tmpfs");
    }

    // Declared first: it exists before the constructor body uses it and, destroyed last, outlives
    // sys.
    QTemporaryDir dir;
    std::unique_ptr<FakeSysfs> sys;
    LinuxStickPaths paths;
};

// The stand-in's names for the objects of the machine's stick.
const QString Block = UDisks2Peer::BlockPath("/dev/sdx1");
const QString Drive = UDisks2Peer::DrivePath;

QStringList callsUpTo(const QString& last, bool withDrive = true, bool canPowerOff = true)
{
    QStringList calls{"Manager.ResolveDevice /dev/sdx1", "Properties.Get " + Block + " Block.Drive"};
    if (withDrive)
        calls << "Properties.Get " + Drive + " Drive.CanPowerOff";
    calls << "Filesystem.Unmount " + Block;
    if (last == "PowerOff" && canPowerOff)
        calls << "Drive.PowerOff " + Drive;
    return calls;
}

} // namespace

class TestUDisks2StickEjector : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (const QString why = UDisks2Peer::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    // Clears the bus address so the next test cannot reach a peer that is gone.
    void cleanup() { qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    // Which mounts count as a drive to eject: the stick listing's own rules, on canned tables.
    void targets_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<LinuxEjectTarget::Kind>("kind");
        QTest::addColumn<QString>("device");
        using K = LinuxEjectTarget::Kind;
        QTest::newRow("USB stick") << "KELVOR STICK" << K::Drive << "/dev/sdx1";
        // A trailing slash names the same mount.
        QTest::newRow("root given with a slash") << "KELVOR STICK/" << K::Drive << "/dev/sdx1";
        QTest::newRow("USB disk that says it is fixed") << "BACKUP" << K::Drive << "/dev/sdy1";
        QTest::newRow("FUSE image") << "IMAGE" << K::FuseImage << "";
        QTest::newRow("FAT volume on a second SATA disk") << "DATA" << K::FixedDisk << "";
        QTest::newRow("FAT volume on the system disk") << "SYSTEM FAT" << K::NotRemovable << "";
        QTest::newRow("memory file system") << "RAM" << K::NotRemovable << "";
        QTest::newRow("plain folder") << "FOLDER" << K::NotMounted << "";
        // A folder inside the stick is not a mount's root, so there is nothing to eject.
        QTest::newRow("folder inside the stick") << "KELVOR STICK/Klvr_bin" << K::NotMounted << "";
        QTest::newRow("system root") << "/" << K::NotRemovable << "";
    }
    void targets()
    {
        QFETCH(QString, root);
        QFETCH(LinuxEjectTarget::Kind, kind);
        QFETCH(QString, device);
        Machine m;
        // Names are resolved below the media folder; a row starting with / is used as it is.
        const QString given = root.startsWith('/') ? root : m.point(root);
        const LinuxEjectTarget target = FindLinuxEjectTarget(given, ParseMountInfo(m.mountInfo()), m.paths);
        QCOMPARE(target.kind, kind);
        QCOMPARE(target.device, device);
    }

    // A later mount over the stick's folder hides it: the folder is then no longer the stick.
    void lastMountOnAFolderCounts()
    {
        Machine m;
        // Mounts tmpfs over the stick's folder with a later line, and that later mount decides.
        const QByteArray table = m.mountInfo() + m.line(70, "0:61", "KELVOR STICK", "tmpfs", "tmpfs");
        const LinuxEjectTarget target = FindLinuxEjectTarget(m.point("KELVOR STICK"), ParseMountInfo(table), m.paths);
        QCOMPARE(target.kind, LinuxEjectTarget::Kind::NotRemovable);
    }

    void ejectsInOrder_data()
    {
        QTest::addColumn<bool>("withDrive");
        QTest::addColumn<bool>("canPowerOff");
        QTest::newRow("drive that can power off") << true << true;
        QTest::newRow("drive that cannot") << true << false;
        QTest::newRow("no drive object") << false << false;
    }
    void ejectsInOrder()
    {
        QFETCH(bool, withDrive);
        QFETCH(bool, canPowerOff);
        Machine m;
        UDisks2Peer peer({.canPowerOff = canPowerOff, .drive = withDrive});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());

        UDisks2StickEjector ejector(m.paths);
        const EjectResult result = ejector.eject(m.point("KELVOR STICK"));
        QCOMPARE(result.message, QString("Safe to remove"));
        QCOMPARE(result.outcome, EjectResult::Outcome::Ejected);
        QVERIFY(result.ejected());
        // Even with no drive object or no power-off, the result is Ejected with Safe to remove;
        // only the call list differs.
        QCOMPARE(peer.calls(), callsUpTo("PowerOff", withDrive, canPowerOff));
        // Unmount and PowerOff with no options: UDisks2's defaults, as the desktop uses them.
        for (const QJsonObject& options : peer.options())
            QVERIFY(options.isEmpty());
    }

    // The window runs the eject on a worker thread; its own connection serves it there, with no event loop.
    void ejectsFromAWorkerThread()
    {
        Machine m;
        UDisks2Peer peer({});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());

        UDisks2StickEjector ejector(m.paths);
        EjectResult result;
        // result is captured by reference and read only after wait reports that the thread
        // finished.
        std::unique_ptr<QThread> worker(QThread::create([&] { result = ejector.eject(m.point("KELVOR STICK")); }));
        worker->start();
        QVERIFY(worker->wait(QDeadlineTimer(30000)));
        QCOMPARE(result.message, QString("Safe to remove"));
        QCOMPARE(peer.calls(), callsUpTo("PowerOff"));
    }

    void refusals_data()
    {
        QTest::addColumn<UDisks2Peer::Options>("options");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastCall");
        // Each refusal's message wraps the service's own error text through EjectTexts; lastCall
        // is the call the sequence must stop at.
        QTest::newRow("busy") << UDisks2Peer::Options{.busy = "Error unmounting /dev/sdx1: target is busy"}
                              << EjectTexts::Busy("Error unmounting /dev/sdx1: target is busy") << "Unmount";
        QTest::newRow("not authorized") << UDisks2Peer::Options{.unmountError = "Not authorized to perform operation"}
                                        << EjectTexts::NotUnmounted("Not authorized to perform operation") << "Unmount";
        QTest::newRow("power-off refused")
            << UDisks2Peer::Options{.powerOffError = "Error powering off drive: The drive in use"}
            << EjectTexts::NotPoweredOff("Error powering off drive: The drive in use") << "PowerOff";
        QTest::newRow("unmount never answered")
            << UDisks2Peer::Options{.silent = "Unmount"} << EjectTexts::NoAnswer(1) << "Unmount";
    }
    void refusals()
    {
        QFETCH(UDisks2Peer::Options, options);
        QFETCH(QString, message);
        QFETCH(QString, lastCall);
        Machine m;
        UDisks2Peer peer(options);
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());

        UDisks2StickEjector ejector(m.paths, 1000);
        const EjectResult result = ejector.eject(m.point("KELVOR STICK"));
        QCOMPARE(result.outcome, EjectResult::Outcome::Failed);
        QCOMPARE(result.message, message);
        QVERIFY(!result.ejected());
        // Nothing more is asked after the refusal: a busy volume's drive stays on.
        QCOMPARE(peer.calls(), callsUpTo(lastCall));
    }

    // The stick's device is not one UDisks2 manages: it is left alone, as UDisks2 cannot vouch for it.
    void unknownDeviceRefusedWithoutAChange()
    {
        Machine m;
        UDisks2Peer peer({.device = "/dev/sdz9"});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());

        const EjectResult result = UDisks2StickEjector(m.paths).eject(m.point("KELVOR STICK"));
        QCOMPARE(result.outcome, EjectResult::Outcome::NotEjectable);
        QCOMPARE(result.message, EjectTexts::UnknownToSystem(m.point("KELVOR STICK"), "/dev/sdx1"));
        QCOMPARE(peer.calls(), QStringList{"Manager.ResolveDevice /dev/sdx1"});
    }

    void notEjectableWithoutACall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // %1 is filled with the full mount-point path before comparing.
        QTest::newRow("FUSE image") << "IMAGE"
                                    << "%1 is an image mounted through FUSE, not a drive: it cannot be "
                                       "ejected and was left as it is";
        QTest::newRow("fixed FAT volume") << "DATA"
                                          << "%1 is on a fixed disk, not a removable drive: it was left as "
                                             "it is";
        QTest::newRow("memory file system") << "RAM"
                                            << "%1 is not a removable drive: it was left as it is";
        QTest::newRow("plain folder") << "FOLDER"
                                      << "%1 is not the root of a mounted drive: there is nothing to eject";
    }
    void notEjectableWithoutACall()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Machine m;
        UDisks2Peer peer({});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", peer.address().toUtf8());

        const EjectResult result = UDisks2StickEjector(m.paths).eject(m.point(name));
        QCOMPARE(result.outcome, EjectResult::Outcome::NotEjectable);
        QCOMPARE(result.message, message.arg(m.point(name)));
        // These cases are settled from the mount table and sysfs alone, without a single call to
        // the service.
        QCOMPARE(peer.calls(), QStringList());
    }

    void noDiskService_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("bus without UDisks2") << true;
        QTest::newRow("no bus at all") << false;
    }
    void noDiskService()
    {
        QFETCH(bool, bus);
        Machine m;
        // standIn false gives a bus on which no UDisks2 answers; the second row points the address
        // at a socket path nobody listens on.
        UDisks2Peer peer({.standIn = false});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                bus ? peer.address().toUtf8() : "unix:path=" + m.dir.filePath("nobody-listens").toUtf8());

        const EjectResult result = UDisks2StickEjector(m.paths, 2000).eject(m.point("KELVOR STICK"));
        QCOMPARE(result.outcome, EjectResult::Outcome::Failed);
        // The message has fixed words followed by the system's reason in parentheses.
        QVERIFY2(result.message.startsWith("Not safe to remove: the system's disk service (UDisks2) cannot be "
                                           "reached ("),
                 qPrintable(result.message));
        QVERIFY2(result.message.size() > 80, qPrintable(result.message)); // with the system's words
    }
};

QTEST_GUILESS_MAIN(TestUDisks2StickEjector)
#include "TestUDisks2StickEjector.moc"
