/*
 * Checks the Linux stick scan on canned input: mountinfo lines are parsed into entries, block
 * devices are looked up by device numbers or by name in a fake sysfs tree built in a temporary
 * folder, and the two are joined to pick the mounts that count as sticks. Most tests build the
 * same desktop machine with buildDesktop, pass the parsed table and the fake root to
 * SelectStickMounts, and compare the mount points in list order. The whole-table tests read their
 * text from the folder named by the KFM_TEST_DATA environment variable, which must be set before
 * they run.
 */
#include "FakeSysfs.h"
#include "platform/linux/LinuxStickScan.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

// Reads the desktop mount table; when the file cannot be opened it returns an empty array, so the
// table-based tests then fail on their counts or lists instead of here.
QByteArray desktopMountInfo()
{
    QFile file(qEnvironmentVariable("KFM_TEST_DATA") + "/UsbMountInfoDesktop.txt");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Paths relative to the fake sysfs root: sysfsFacts expects usb to be true for the disks whose
// path passes through the usb2 controller and false for the ata1 one, whatever their removable
// flag says.
const QString SataDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
const QString UsbStick = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
const QString UsbHardDisk = "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc";
const QString UsbNtfsStick = "pci0000:00/0000:00:14.0/usb2/2-3/2-3:1.0/host8/target8:0:0/8:0:0:0/block/sdd";

// The machine of UsbMountInfoDesktop.txt: a SATA system disk, two loop devices, a USB stick, a USB
// hard disk (not flagged removable) and an NTFS stick mounted through FUSE.
void buildDesktop(test::FakeSysfs& sys)
{
    // addDisk takes the path, major and minor numbers, the removable flag and a size in 512-byte
    // sectors: sysfsFacts expects sizeBytes to be the sectors times 512, so sda2's 999164000
    // sectors read as 511571968000 bytes.
    sys.addDisk(SataDisk, 8, 0, false, 1000215216);
    sys.addPartition(SataDisk, "sda1", 8, 1, 1048576);
    sys.addPartition(SataDisk, "sda2", 8, 2, 999164000);
    // Loop devices are whole disks without partitions under virtual/block, neither removable nor
    // on USB, so sysfsFacts finds loop1 as its own disk.
    sys.addDisk("virtual/block/loop0", 7, 0, false, 150000);
    sys.addDisk("virtual/block/loop1", 7, 1, false, 80000);
    sys.addDisk(UsbStick, 8, 16, true, 30031872);
    sys.addPartition(UsbStick, "sdb1", 8, 17, 30029824);
    // Not flagged removable, yet its volume is expected on the stick list, so being on USB is
    // enough.
    sys.addDisk(UsbHardDisk, 8, 32, false, 1953525168);
    sys.addPartition(UsbHardDisk, "sdc1", 8, 33, 1953523120);
    sys.addDisk(UsbNtfsStick, 8, 48, true, 15240576);
    sys.addPartition(UsbNtfsStick, "sdd1", 8, 49, 15238528);
}

QStringList mountPoints(const QList<StickMount>& sticks)
{
    QStringList points;
    for (const StickMount& s : sticks)
        points << s.mount.mountPoint;
    return points;
}

} // namespace

namespace {

// A system disk on USB (sda: sda1 boot, sda2 system) beside a real stick (sdb1).
void addUsbBootDiskAndStick(test::FakeSysfs& sys)
{
    // The boot disk is flagged removable and sits on USB, so only its holding the system's mounts
    // can keep it off the list.
    const QString bootDisk = "pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/host2/target2:0:0/2:0:0:0/block/sda";
    sys.addDisk(bootDisk, 8, 0, true, 60000000);
    sys.addPartition(bootDisk, "sda1", 8, 1, 1000000);
    sys.addPartition(bootDisk, "sda2", 8, 2, 58000000);
    sys.addDisk(UsbStick, 8, 16, true, 30031872);
    sys.addPartition(UsbStick, "sdb1", 8, 17, 30029824);
}

} // namespace

class TestLinuxStickScan : public QObject
{
    Q_OBJECT

private slots:
    // One mountinfo line per row; a count of 0 means the line must be dropped, and the other
    // columns of such a row are never read. The device column is written major:minor, the way
    // parseLines rebuilds it.
    void parseLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<QString>("source");
        QTest::newRow("system disk") << QByteArray("28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw") << 1
                                     << "8:2"
                                     << "/"
                                     << "/"
                                     << "ext4"
                                     << "/dev/sda2";
        // Mount points carry the kernel's octal escapes: \040 is a space, and the next row covers
        // \011 tab, \012 newline and \134 backslash.
        QTest::newRow("space escaped")
            << QByteArray("60 28 8:17 / /media/tech/KELVOR\\040STICK rw shared:40 - vfat /dev/sdb1 rw,uid=1000") << 1
            << "8:17"
            << "/"
            << "/media/tech/KELVOR STICK"
            << "vfat"
            << "/dev/sdb1";
        QTest::newRow("tab, newline, backslash")
            << QByteArray("1 2 8:1 / /m/a\\011b\\012c\\134d rw - vfat /dev/sdb1 rw") << 1 << "8:1"
            << "/"
            << "/m/a\tb\nc\\d"
            << "vfat"
            << "/dev/sdb1";
        QTest::newRow("no optional fields") << QByteArray("1 2 7:0 / /snap/x ro - squashfs /dev/loop0 ro") << 1 << "7:0"
                                            << "/"
                                            << "/snap/x"
                                            << "squashfs"
                                            << "/dev/loop0";
        // Any number of optional fields may stand before the lone - separator; the root field /sub
        // is kept as given.
        QTest::newRow("several optional fields")
            << QByteArray("1 2 0:50 /sub /mnt/b rw shared:3 master:1 propagate_from:2 - fuseblk /dev/sdd1 rw") << 1
            << "0:50"
            << "/sub"
            << "/mnt/b"
            << "fuseblk"
            << "/dev/sdd1";
        // Raw UTF-8 bytes pass through next to a decoded escape, and the result is read as UTF-8.
        QTest::newRow("UTF-8 mount point")
            << QByteArray("1 2 8:1 / /media/b\xc3\xbc\\040x rw - vfat /dev/sdb1 rw") << 1 << "8:1"
            << "/" << QString::fromUtf8("/media/b\xc3\xbc x") << "vfat"
            << "/dev/sdb1";
        // Lines the parser must reject: no lone - separator, device numbers without a colon, a
        // line that ends before the source, and an empty line.
        QTest::newRow("no separator") << QByteArray("1 2 8:1 / /m rw vfat /dev/sdb1 rw") << 0 << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("bad device numbers") << QByteArray("1 2 8x1 / /m rw - vfat /dev/sdb1 rw") << 0 << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "";
        QTest::newRow("cut short") << QByteArray("1 2 8:1 / /m rw - vfat") << 0 << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("empty") << QByteArray("") << 0 << ""
                               << ""
                               << ""
                               << ""
                               << "";
    }
    void parseLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, count);
        // Each row is parsed as a one-line table ended by a newline, as lines are in the real
        // file.
        const QList<MountEntry> entries = ParseMountInfo(line + "\n");
        QCOMPARE(entries.size(), count);
        if (count == 0)
            return;
        QFETCH(QString, device);
        QFETCH(QString, root);
        QFETCH(QString, mountPoint);
        QFETCH(QString, fsType);
        QFETCH(QString, source);
        const MountEntry& e = entries.first();
        // Rebuilds major:minor from the two parsed numbers, e.g. 8 and 17 give 8:17, to match the
        // device column.
        QCOMPARE(QString("%1:%2").arg(e.major).arg(e.minor), device);
        QCOMPARE(e.root, root);
        QCOMPARE(e.mountPoint, mountPoint);
        QCOMPARE(e.fsType, fsType);
        QCOMPARE(e.source, source);
    }

    // The whole desktop table yields eleven entries; the eleventh mount point keeps one literal
    // backslash between Win and Data.
    void parseWholeTable()
    {
        const QList<MountEntry> entries = ParseMountInfo(desktopMountInfo());
        QCOMPARE(entries.size(), 11);
        QCOMPARE(entries.at(10).mountPoint, QString("/media/tech/Win\\Data"));
    }

    // Facts per device: disk is the whole disk a partition belongs to, or the device itself;
    // removable and usb are the disk's; size is in bytes.
    void sysfsFacts_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<qint64>("size");
        QTest::newRow("SATA partition") << 8 << 2 << "sda2"
                                        << "sda" << false << false << qint64(999164000) * 512;
        QTest::newRow("USB stick partition") << 8 << 17 << "sdb1"
                                             << "sdb" << true << true << qint64(30029824) * 512;
        QTest::newRow("USB stick whole disk") << 8 << 16 << "sdb"
                                              << "sdb" << true << true << qint64(30031872) * 512;
        QTest::newRow("USB hard disk") << 8 << 33 << "sdc1"
                                       << "sdc" << false << true << qint64(1953523120) * 512;
        QTest::newRow("loop device") << 7 << 1 << "loop1"
                                     << "loop1" << false << false << qint64(80000) * 512;
    }
    void sysfsFacts()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, name);
        QFETCH(QString, disk);
        QFETCH(bool, removable);
        QFETCH(bool, usb);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        test::FakeSysfs sys(dir.path());
        buildDesktop(sys);
        // Looks the device up by its numbers and again by its name; both lookups must name the
        // same whole disk.
        const auto facts = ReadBlockDeviceFacts(sys.root(), major, minor);
        QVERIFY(facts.has_value());
        QCOMPARE(facts->name, name);
        QCOMPARE(facts->disk, disk);
        QCOMPARE(facts->removable, removable);
        QCOMPARE(facts->usb, usb);
        QCOMPARE(facts->sizeBytes, size);
        const auto byName = ReadBlockDeviceFactsByName(sys.root(), name);
        QVERIFY(byName.has_value());
        QCOMPARE(byName->disk, disk);
    }

    void sysfsUnknownDevice()
    {
        QTemporaryDir dir;
        test::FakeSysfs sys(dir.path());
        buildDesktop(sys);
        // Numbers and names with no device in the tree give no facts, and so does a name that
        // would climb out of the block-device folders.
        QVERIFY(!ReadBlockDeviceFacts(sys.root(), 0, 45).has_value());
        QVERIFY(!ReadBlockDeviceFactsByName(sys.root(), "sdz9").has_value());
        QVERIFY(!ReadBlockDeviceFactsByName(sys.root(), "../../devices").has_value());
    }

    void selectsOnlySticks()
    {
        QTemporaryDir dir;
        test::FakeSysfs sys(dir.path());
        buildDesktop(sys);
        const QList<StickMount> sticks = SelectStickMounts(ParseMountInfo(desktopMountInfo()), sys.root());
        // Not the system disk's / and /boot/efi, not the loop devices (even the vfat one), not the
        // bind mount of a stick folder, not tmpfs or proc.
        QCOMPARE(mountPoints(sticks),
                 (QStringList{"/media/tech/KELVOR STICK", "/media/tech/BACKUP", "/media/tech/Win\\Data"}));
        QCOMPARE(sticks.at(0).facts.name, QString("sdb1"));
        QCOMPARE(sticks.at(2).facts.name, QString("sdd1")); // FUSE mount found by its source
    }

    // With [Sticks] ListAllFatVolumes a FAT volume counts even when its disk says it is fixed (a card
    // reader on the PCI bus, a loop device, an image mounted through FUSE), never one on a disk that
    // holds the system nor one whose device cannot be looked up; other file systems still need a
    // removable or USB disk.
    void fixedFatVolumes_data()
    {
        QTest::addColumn<bool>("allFat");
        QTest::addColumn<QStringList>("expected");
        // Off must give the same list as selectsOnlySticks. On adds /mnt/fatimage from the desktop
        // table, the card, the FUSE image and the two fusefat mounts, in table order, and still
        // leaves out the ext4 card partition, the FAT on sda3, the mapper volume whose 254:3 is
        // not in the tree, and the sshfs mount.
        QTest::newRow("off") << false
                             << QStringList{"/media/tech/KELVOR STICK", "/media/tech/BACKUP", "/media/tech/Win\\Data"};
        QTest::newRow("on") << true << QStringList{"/mnt/fatimage",      "/media/tech/KELVOR STICK",
                                                   "/media/tech/BACKUP", "/media/tech/Win\\Data",
                                                   "/media/tech/CARD",   "/tmp/stick image",
                                                   "/tmp/first",         "/tmp/second"};
    }
    void fixedFatVolumes()
    {
        QFETCH(bool, allFat);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        test::FakeSysfs sys(dir.path());
        buildDesktop(sys);
        // A FAT partition on the system disk, mounted below at /mnt/sysfat, which must stay off
        // the list in both rows.
        sys.addPartition(SataDisk, "sda3", 8, 3, 100000);
        const QString cardReader = "pci0000:00/0000:00:1c.0/0000:02:00.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0";
        // A card reader on the PCI bus, neither removable nor on USB, with one FAT and one ext4
        // partition.
        sys.addDisk(cardReader, 179, 0, false, 60000000);
        sys.addPartition(cardReader, "mmcblk0p1", 179, 1, 59000000);
        sys.addPartition(cardReader, "mmcblk0p2", 179, 2, 1000000);
        // /tmp/again repeats the image file of /tmp/stick image and is dropped, while /tmp/first
        // and /tmp/second share only the source word fusefat and both stay listed.
        const QByteArray more = "70 28 179:1 / /media/tech/CARD rw - vfat /dev/mmcblk0p1 rw\n"
                                "71 28 179:2 / /media/tech/CARDLINUX rw - ext4 /dev/mmcblk0p2 rw\n"
                                "72 28 8:3 / /mnt/sysfat rw - vfat /dev/sda3 rw\n"
                                "73 28 254:3 / /mnt/crypt rw - vfat /dev/mapper/secret rw\n"
                                "74 28 0:61 / /tmp/stick\\040image rw - fuse.fusefat /home/tech/stick.img rw\n"
                                "75 28 0:62 / /tmp/again rw - fuse.fusefat /home/tech/stick.img rw\n"
                                "76 28 0:63 / /tmp/other rw - fuse.sshfs tech@host:/ rw\n"
                                "77 28 0:64 / /tmp/first rw - fuse.fusefat fusefat rw\n"
                                "78 28 0:65 / /tmp/second rw - fuse.fusefat fusefat rw\n";
        const QList<StickMount> sticks =
            SelectStickMounts(ParseMountInfo(desktopMountInfo() + more), sys.root(), StickListing{allFat});
        QCOMPARE(mountPoints(sticks), expected);
    }

    void systemOnUsbDiskNeverListed()
    {
        QTemporaryDir dir;
        test::FakeSysfs sys(dir.path());
        // A machine booted from a USB disk: its partitions are USB-attached but must stay off the list.
        addUsbBootDiskAndStick(sys);
        // sda2 is the root and sda1 is /boot/efi, marking sda as the system disk; sdb1 is mounted
        // twice and must appear once.
        const QByteArray table = "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                 "30 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
                                 "60 28 8:17 / /media/tech/KELVOR rw - vfat /dev/sdb1 rw\n"
                                 "61 28 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n";
        const QList<StickMount> sticks = SelectStickMounts(ParseMountInfo(table), sys.root());
        QCOMPARE(mountPoints(sticks), QStringList{"/media/tech/KELVOR"}); // one mount per volume
    }

    // Booted from a USB disk whose root is behind LVM or encryption: "/" names no real disk, but /boot
    // lies on the USB disk, which must stay off the list.
    void systemBehindDeviceMapperNeverListed()
    {
        QTemporaryDir dir;
        test::FakeSysfs sys(dir.path());
        addUsbBootDiskAndStick(sys);
        // 254:0 has no entry in the fake tree, so the root mount names no disk and only /boot on
        // sda1 can mark sda as the system disk.
        const QByteArray table = "28 1 254:0 / / rw - ext4 /dev/mapper/vg-root rw\n"
                                 "29 28 8:1 / /boot rw - ext2 /dev/sda1 rw\n"
                                 "60 28 8:17 / /media/tech/KELVOR rw - vfat /dev/sdb1 rw\n";
        const QList<StickMount> sticks = SelectStickMounts(ParseMountInfo(table), sys.root());
        QCOMPARE(mountPoints(sticks), QStringList{"/media/tech/KELVOR"});
    }

    // udev writes label bytes as \xNN hex escapes; decoded bytes are read as UTF-8, and an escape
    // with a non-hex or missing digit is kept as written.
    void udevLabels_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << "KELVOR"
                               << "KELVOR";
        QTest::newRow("space") << "KELVOR\\x20STICK"
                               << "KELVOR STICK";
        QTest::newRow("slash") << "A\\x2fB"
                               << "A/B";
        QTest::newRow("UTF-8 bytes") << "M\\xc3\\xbcller" << QString::fromUtf8("M\xc3\xbcller");
        QTest::newRow("not an escape") << "A\\xZZ"
                                       << "A\\xZZ";
        QTest::newRow("cut escape") << "A\\x2"
                                    << "A\\x2";
    }
    void udevLabels()
    {
        QFETCH(QString, link);
        QFETCH(QString, label);
        QCOMPARE(DecodeUdevLabel(link), label);
    }
};

QTEST_GUILESS_MAIN(TestLinuxStickScan)
#include "TestLinuxStickScan.moc"
