/*
 * Tests the Linux stick lister against a machine built in a temporary folder: a fake sysfs with
 * one SATA disk and two removable USB disks, a mount-info file written by the test, a by-label
 * folder, and real FAT images named as the mounts' sources. The lister is built from the paths in
 * LinuxStickPaths, so pointing those at the folder swaps the whole machine. Some cases feed
 * mount-table text straight to mountTableChanged and count arrival and removal signals. Others
 * mount images through FUSE and watch the real table, and they are skipped where FUSE is
 * unavailable.
 */
#include "FakeSysfs.h"
#include "FatImage.h"
#include "FuseUnmount.h"
#include "platform/linux/LinuxStickLister.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

// The SATA disk sits under an ata path, while both sticks sit under usb2 paths.
const QString SataDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
const QString UsbStick = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
const QString UsbStick2 = "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc";

QByteArray escaped(const QString& path)
{
    // The mount-info format writes a space in a path as \040, so mount points with spaces must be
    // written that way.
    return path.toUtf8().replace(" ", "\\040");
}

// A machine in a folder: sysfs, a mount table file, a label folder, and two real FAT images that
// stand in for the stick devices (the mount table names them as sources).
struct Machine
{
    // Major:minor pairs 8:17 and 8:33 match the stick lines below, which lets each mount be found
    // in sysfs. The SATA disk is not removable. Image creation may fail, leaving fat32 or fat16
    // empty for the tests to check.
    Machine()
    {
        sys = std::make_unique<test::FakeSysfs>(dir.filePath("sys"));
        sys->addDisk(SataDisk, 8, 0, false, 1000215216);
        sys->addPartition(SataDisk, "sda2", 8, 2, 999164000);
        sys->addDisk(UsbStick, 8, 16, true, 80000);
        sys->addPartition(UsbStick, "sdb1", 8, 17, 80000);
        sys->addDisk(UsbStick2, 8, 32, true, 80000);
        sys->addPartition(UsbStick2, "sdc1", 8, 33, 80000);
        QDir(dir.path()).mkpath("by-label");
        QDir(dir.path()).mkpath("media/KELVOR STICK");
        QDir(dir.path()).mkpath("media/NONAME");
        fat32 = test::MakeFatImage(dir.filePath("stick32.img"), 32, 40000, "KELVOR");
        fat16 = test::MakeFatImage(dir.filePath("stick16.img"), 16, 40000);
        paths.mountInfo = dir.filePath("mountinfo");
        paths.sysRoot = sys->root();
        paths.byLabel = dir.filePath("by-label");
        paths.devRoot = dir.filePath("dev");
    }
    // Mount-info fields: mount id, parent id, major:minor, root, mount point, options, "-", type,
    // source, super options.
    QByteArray systemLine() const { return "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n"; }
    QByteArray stick32Line() const
    {
        // The source is the image file, so reading the source's first sector reads a real FAT32
        // boot sector.
        return "60 28 8:17 / " + escaped(dir.filePath("media/KELVOR STICK")) + " rw - vfat " + fat32.toUtf8() + " rw\n";
    }
    QByteArray stick16Line() const
    {
        return "61 28 8:33 / " + escaped(dir.filePath("media/NONAME")) + " rw - vfat " + fat16.toUtf8() + " rw\n";
    }
    // QVERIFY here only returns from this helper, so a failed open leaves the old table in place.
    void writeTable(const QByteArray& text)
    {
        QFile file(paths.mountInfo);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dir;
    std::unique_ptr<test::FakeSysfs> sys;
    QString fat32;
    QString fat16;
    LinuxStickPaths paths;
};

} // namespace

class TestLinuxStickLister : public QObject
{
    Q_OBJECT

private slots:
    void listsRealFatSticks()
    {
        Machine m;
        QVERIFY2(!m.fat32.isEmpty() && !m.fat16.isEmpty(), "mkfs.vfat (dosfstools) could not make the images");
        m.writeTable(m.systemLine() + m.stick32Line() + m.stick16Line());
        // udev's label link wins over the boot sector's label.
        QVERIFY(QFile::link(m.fat32, m.dir.filePath("by-label/KELVOR\\x20STICK")));

        LinuxStickLister lister(m.paths);
        const StickList sticks = lister.sticks();
        // Sticks are expected in mount-table order. The SATA root is not offered.
        QCOMPARE(sticks.size(), 2);
        QCOMPARE(sticks.at(0).root, m.dir.filePath("media/KELVOR STICK"));
        QCOMPARE(sticks.at(0).label, QString("KELVOR STICK"));
        QCOMPARE(sticks.at(0).fileSystem, QString("FAT32"));
        QVERIFY(sticks.at(0).totalSize > 0);
        QCOMPARE(sticks.at(1).root, m.dir.filePath("media/NONAME"));
        // The FAT16 image was made without a label, so the stick has none.
        QCOMPARE(sticks.at(1).label, QString());
        QCOMPARE(sticks.at(1).fileSystem, QString("FAT16"));
    }

    void labelFromBootSectorWithoutLink()
    {
        Machine m;
        QVERIFY(!m.fat32.isEmpty());
        m.writeTable(m.systemLine() + m.stick32Line());
        LinuxStickLister lister(m.paths);
        const StickList sticks = lister.sticks();
        QCOMPARE(sticks.size(), 1);
        QCOMPARE(sticks.at(0).label, QString("KELVOR"));
    }

    void unreadableTableListsNothing()
    {
        Machine m;
        // The lister must give an empty list, not fail.
        LinuxStickLister lister(m.paths); // no mountinfo file written
        QVERIFY(lister.sticks().isEmpty());
    }

    void mountTableChanges_data()
    {
        QTest::addColumn<QString>("before"); // s = system, 3 = FAT32 stick, 6 = FAT16 stick, l = loop mount
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("stick mounted") << "s"
                                       << "s3" << QStringList{"arrival"};
        QTest::newRow("stick unmounted") << "s3"
                                         << "s" << QStringList{"removal"};
        QTest::newRow("one out, one in") << "s3"
                                         << "s6" << QStringList{"removal", "arrival"};
        QTest::newRow("second stick") << "s3"
                                      << "s36" << QStringList{"arrival"};
        QTest::newRow("unchanged") << "s3"
                                   << "s3" << QStringList{};
        QTest::newRow("loop mount is no stick") << "s3"
                                                << "s3l" << QStringList{};
    }
    void mountTableChanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        Machine m;
        // loop0 is a non-removable virtual disk with numbers 7:0, so the "l" line finds a sysfs
        // entry but must still not count as a stick.
        m.sys->addDisk("virtual/block/loop0", 7, 0, false, 1000);
        // Builds a table from the letter code. The order of lines is fixed whatever the order of
        // letters.
        auto table = [&](const QString& code) {
            QByteArray text;
            if (code.contains('s'))
                text += m.systemLine();
            if (code.contains('3'))
                text += m.stick32Line();
            if (code.contains('6'))
                text += m.stick16Line();
            if (code.contains('l'))
                text += "70 28 7:0 / /snap/core rw - squashfs /dev/loop0 ro\n";
            return text;
        };
        m.writeTable(table(before));
        LinuxStickLister lister(m.paths);
        QStringList seen;
        connect(&lister, &StickLister::arrival, this, [&] { seen << "arrival"; });
        connect(&lister, &StickLister::removal, this, [&] { seen << "removal"; });
        // The new text is handed over directly, with no file watch involved. The lister compares
        // it with the table read at construction.
        lister.mountTableChanged(table(after));
        QCOMPARE(seen, expected);
    }

    // The whole road on this machine: a FAT32 image mounted and unmounted through FUSE changes the
    // real mount table, whose change must reach the lister as arrival and removal. Only sysfs is
    // faked, since a FUSE mount has no USB device behind it.
    void realMountAndUnmount()
    {
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        const QString fusermount = QStandardPaths::findExecutable("fusermount");
        if (fusefat.isEmpty() || fusermount.isEmpty() || !QFileInfo("/dev/fuse").isReadable())
            QSKIP("needs fusefat, fusermount and a /dev/fuse this user may open");
        Machine m;
        QVERIFY(!m.fat32.isEmpty());
        const QString point = m.dir.filePath("media/KELVOR STICK");
        // The real table, so the FUSE mount below shows up in it.
        m.paths.mountInfo = "/proc/self/mountinfo";

        LinuxStickLister lister(m.paths, LinuxStickLister::Watch::System);
        QSignalSpy arrivals(&lister, &StickLister::arrival);
        QSignalSpy removals(&lister, &StickLister::removal);
        QCOMPARE(QProcess::execute(fusefat, {"-o", "rw+", m.fat32, point}), 0);
        // Unmounts even when a later check fails and returns early.
        auto unmount = qScopeGuard([&] { QProcess::execute(fusermount, {"-u", point}); });

        // Give the new mount's device numbers a USB disk in the fake sysfs, and the device node the
        // image, before the event loop delivers the change.
        MountEntry mounted;
        QFile table("/proc/self/mountinfo");
        QVERIFY(table.open(QIODevice::ReadOnly));
        // The FUSE mount's device numbers are only known once it exists, so they are read back
        // from the real table.
        for (const MountEntry& e : ParseMountInfo(table.readAll())) {
            if (e.mountPoint == point)
                mounted = e;
        }
        QCOMPARE(mounted.fsType, QString("fuse.fusefat"));
        const QString disk = "pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/host9/target9:0:0/9:0:0:0/block/sdx";
        m.sys->addDisk(disk, 8, 112, true, 80000);
        // Files the mount's numbers as a partition of a removable USB disk, so the lister takes it
        // for a stick.
        m.sys->addPartition(disk, "sdx1", int(mounted.major), int(mounted.minor), 80000);
        QDir(m.paths.devRoot).mkpath(".");
        // The device node the lister looks up is linked to the image, so the boot sector gives
        // FAT32 and the label KELVOR.
        QVERIFY(QFile::link(m.fat32, m.paths.devRoot + "/sdx1"));

        // Both fakes above are in place before the event loop first runs here to deliver the table
        // change.
        QVERIFY(arrivals.wait(10000));
        QCOMPARE(removals.count(), 0);
        const StickList sticks = lister.sticks();
        QCOMPARE(sticks.size(), 1);
        QCOMPARE(sticks.at(0).root, point);
        QCOMPARE(sticks.at(0).fileSystem, QString("FAT32"));
        QCOMPARE(sticks.at(0).label, QString("KELVOR"));

        // The guard is dropped so that the unmount runs once and its result can be checked.
        unmount.dismiss();
        QCOMPARE(QProcess::execute(fusermount, {"-u", point}), 0);
        QVERIFY(removals.wait(10000));
        QVERIFY(lister.sticks().isEmpty());
    }

    // A stick image mounted through FUSE has no block device at all: with ListAllFatVolumes the
    // real mount table and the real sysfs still offer it, FAT32 by its cluster count (the mount
    // names no device whose boot sector could be read); without, never.
    void fuseImageListedOnlyWithAllFatVolumes_data()
    {
        QTest::addColumn<bool>("allFat");
        QTest::addColumn<int>("fatBits");
        QTest::newRow("off") << false << 32;
        QTest::newRow("on, FAT32") << true << 32;
        QTest::newRow("on, FAT16") << true << 16;
    }
    void fuseImageListedOnlyWithAllFatVolumes()
    {
        QFETCH(bool, allFat);
        QFETCH(int, fatBits);
        const QString fusefat = QStandardPaths::findExecutable("fusefat");
        const QString fusermount = QStandardPaths::findExecutable("fusermount");
        if (fusefat.isEmpty() || fusermount.isEmpty() || !QFileInfo("/dev/fuse").isReadable())
            QSKIP("needs fusefat, fusermount and a /dev/fuse this user may open");
        QTemporaryDir dir;
        const QString image = test::MakeFatImage(dir.filePath("stick.img"), fatBits, 40000, "KELVOR");
        QVERIFY(!image.isEmpty());
        const QString point = dir.filePath("KELVOR STICK");
        QVERIFY(QDir().mkpath(point));

        // Empty paths are used, so the real mount table and sysfs apply. The third argument
        // switches listing of every FAT volume.
        LinuxStickLister lister(LinuxStickPaths{}, LinuxStickLister::Watch::System, StickListing{allFat});
        QSignalSpy arrivals(&lister, &StickLister::arrival);
        QCOMPARE(QProcess::execute(fusefat, {"-o", "rw+", image, point}), 0);
        // UnmountFuse retries and finally detaches lazily, so the mount goes even when another
        // test holds it busy.
        auto unmount = qScopeGuard([&] { test::UnmountFuse(point); });
        // When listing is off, no arrival is awaited, and the list is checked at once.
        if (allFat)
            QVERIFY(arrivals.wait(10000));
        StickList mine;
        // The real system may have other sticks, so only the one at this mount point counts.
        for (const StickInfo& stick : lister.sticks())
            if (stick.root == point)
                mine.append(stick);
        QCOMPARE(mine.size(), allFat ? 1 : 0);
        if (allFat) {
            // The type must match the bits given to mkfs, whether 32 or 16.
            QCOMPARE(mine.at(0).fileSystem, QString("FAT%1").arg(fatBits));
        }
    }

    // The real system: whatever is plugged in, the root file system is never offered as a stick.
    void systemListerNeverOffersRoot()
    {
        // Used through the StickLister base, as the application would use it.
        const std::unique_ptr<StickLister> lister =
            std::make_unique<LinuxStickLister>(LinuxStickPaths{}, LinuxStickLister::Watch::System);
        for (const StickInfo& stick : lister->sticks()) {
            QVERIFY(stick.root != "/");
            QVERIFY(!stick.root.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestLinuxStickLister)
#include "TestLinuxStickLister.moc"
