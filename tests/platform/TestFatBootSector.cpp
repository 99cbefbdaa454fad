/*
 * Checks the FAT boot-sector parser and the file-system naming against real images made by
 * mkfs.vfat, against hand-broken sectors and against cluster-count boundaries. Images are built in
 * a temporary folder that lives as long as the test object. Most cases expect the boot sector,
 * when it parses, to decide the FAT type, and the cluster count to decide it only when no readable
 * sector is given.
 */
#include "FatImage.h"
#include "platform/linux/FatBootSector.h"
#include "platform/linux/LinuxStickScan.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

// An otherwise zeroed sector carrying the given eight-byte OEM name at offset 3 and the 55 AA
// signature. It passes the signature check but has no FAT parameters, so only the OEM name tells
// it apart.
QByteArray sectorWithOem(const char* oem)
{
    QByteArray sector(512, '\0');
    sector.replace(3, 8, QByteArray(oem, 8));
    sector[510] = char(0x55);
    sector[511] = char(0xAA);
    return sector;
}

} // namespace

class TestFatBootSector : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void realImages_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("sizeKiB");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("fatType");
        // 40000 KiB is enough for mkfs to make FAT32 or FAT16 on request, and 1440 KiB is a floppy
        // size for FAT12.
        QTest::newRow("FAT32 unlabelled") << 32 << 40000 << ""
                                          << "FAT32";
        QTest::newRow("FAT32 labelled") << 32 << 40000 << "KELVOR"
                                        << "FAT32";
        QTest::newRow("FAT16 unlabelled") << 16 << 40000 << ""
                                          << "FAT16";
        QTest::newRow("FAT16 labelled") << 16 << 40000 << "CRANE 7"
                                        << "FAT16";
        QTest::newRow("FAT12 floppy size") << 12 << 1440 << "BOOT"
                                           << "FAT12";
    }
    void realImages()
    {
        QFETCH(int, bits);
        QFETCH(int, sizeKiB);
        QFETCH(QString, label);
        QFETCH(QString, fatType);
        // Two rows with the same bit count share a file name. MakeFatImage removes the old file
        // first, so each row gets a fresh image.
        const QString image = test::MakeFatImage(m_dir.filePath(QString("fat%1.img").arg(bits)), bits, sizeKiB, label);
        QVERIFY2(!image.isEmpty(), "mkfs.vfat (dosfstools) could not make the image");
        const QByteArray sector = test::FirstSector(image);

        const auto parsed = ParseFatBootSector(sector);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->fatType, fatType);
        // The parsed label must equal the one given to mkfs, and an unlabelled image must parse to
        // empty text.
        QCOMPARE(parsed->label, label);
        QCOMPARE(FatTypeFromClusterCount(parsed->clusterCount), fatType);
        // With no cluster count, the name must come from the sector alone.
        QCOMPARE(StickFileSystemName("vfat", sector, std::nullopt), fatType);
        QVERIFY(!IsNtfsBootSector(sector));
        QVERIFY(!IsExFatBootSector(sector));
    }

    void damagedSectors_data()
    {
        QTest::addColumn<QByteArray>("sector");
        // Every broken row starts from one good FAT32 image and changes a single thing.
        const QString image = test::MakeFatImage(m_dir.filePath("good.img"), 32, 40000);
        const QByteArray good = test::FirstSector(image);
        QVERIFY(good.size() == 512);

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("zeros") << QByteArray(512, '\0');
        QTest::newRow("truncated") << good.left(300);
        QByteArray noSignature = good;
        noSignature[511] = 0;
        QTest::newRow("no 55AA") << noSignature;
        QByteArray badSectorSize = good;
        badSectorSize[11] = 0x03; // 771 bytes per sector
        badSectorSize[12] = 0x03;
        QTest::newRow("bytes per sector") << badSectorSize;
        QByteArray noFats = good;
        noFats[16] = 0;
        QTest::newRow("no FATs") << noFats;
        QByteArray tooSmall = good;
        // 40000 KiB is 80000 sectors, too many for the 16-bit sector count, so that field is
        // already zero and clearing these four bytes leaves no total at all.
        tooSmall[32] = tooSmall[33] = tooSmall[34] = tooSmall[35] = 0; // total sectors 0
        QTest::newRow("no data sectors") << tooSmall;
        // Valid-looking foreign sectors must not be taken as FAT either.
        QTest::newRow("NTFS") << sectorWithOem("NTFS    ");
        QTest::newRow("exFAT") << sectorWithOem("EXFAT   ");
    }
    void damagedSectors()
    {
        QFETCH(QByteArray, sector);
        QVERIFY(!ParseFatBootSector(sector).has_value());
    }

    void clusterCountRule_data()
    {
        QTest::addColumn<quint64>("clusters");
        QTest::addColumn<QString>("fatType");
        // The boundaries lie at 4084/4085 and 65524/65525: a count below 4085 is FAT12, and a
        // count below 65525 is FAT16.
        QTest::newRow("1") << quint64(1) << "FAT12";
        QTest::newRow("4084") << quint64(4084) << "FAT12";
        QTest::newRow("4085") << quint64(4085) << "FAT16";
        QTest::newRow("65524") << quint64(65524) << "FAT16";
        QTest::newRow("65525") << quint64(65525) << "FAT32";
        QTest::newRow("huge") << quint64(0xFFFFFFF) << "FAT32";
    }
    void clusterCountRule()
    {
        QFETCH(quint64, clusters);
        QFETCH(QString, fatType);
        QCOMPARE(FatTypeFromClusterCount(clusters), fatType);
    }

    void fileSystemNames_data()
    {
        QTest::addColumn<QString>("fsType");
        QTest::addColumn<QByteArray>("sector");
        QTest::addColumn<qint64>("clusters"); // -1: statvfs gave nothing
        QTest::addColumn<QString>("name");
        const QByteArray none;
        // With no sector, a vfat mount is named by its cluster count: 80000 gives FAT32, 20000
        // gives FAT16, 2000 gives FAT12. With no count either, the raw type "vfat" is kept.
        QTest::newRow("vfat unreadable, many clusters") << "vfat" << none << qint64(80000) << "FAT32";
        QTest::newRow("vfat unreadable, few clusters") << "vfat" << none << qint64(20000) << "FAT16";
        QTest::newRow("vfat unreadable, floppy") << "vfat" << none << qint64(2000) << "FAT12";
        QTest::newRow("vfat nothing known") << "vfat" << none << qint64(-1) << "vfat";
        QTest::newRow("exfat") << "exfat" << none << qint64(50) << "exFAT";
        QTest::newRow("ntfs3") << "ntfs3" << none << qint64(50) << "NTFS";
        QTest::newRow("ntfs") << "ntfs" << none << qint64(-1) << "NTFS";
        // fuseblk says nothing itself, so the sector's OEM name decides. Without a sector the raw
        // type stays.
        QTest::newRow("fuseblk with NTFS sector") << "fuseblk" << sectorWithOem("NTFS    ") << qint64(9) << "NTFS";
        QTest::newRow("fuseblk exfat sector") << "fuseblk" << sectorWithOem("EXFAT   ") << qint64(9) << "exFAT";
        QTest::newRow("ntfs-3g naming itself") << "fuseblk.ntfs-3g" << none << qint64(-1) << "NTFS";
        QTest::newRow("fuseblk unreadable") << "fuseblk" << none << qint64(80000) << "fuseblk";
        QTest::newRow("ext4") << "ext4" << none << qint64(80000) << "ext4";
        // A non-FAT type keeps its name even when a sector and a count are given.
        QTest::newRow("btrfs, garbage sector") << "btrfs" << QByteArray(512, 'x') << qint64(1) << "btrfs";
    }
    void fileSystemNames()
    {
        QFETCH(QString, fsType);
        QFETCH(QByteArray, sector);
        QFETCH(qint64, clusters);
        QFETCH(QString, name);
        // A negative column value becomes an empty count, the statvfs-gave-nothing case.
        const std::optional<quint64> count = clusters < 0 ? std::nullopt : std::optional<quint64>(quint64(clusters));
        QCOMPARE(StickFileSystemName(fsType, sector, count), name);
    }

    void bootSectorWinsOverClusterCount()
    {
        const QString image = test::MakeFatImage(m_dir.filePath("f16.img"), 16, 40000);
        QVERIFY(!image.isEmpty());
        // 100000 clusters alone would say FAT32, but the FAT16 boot sector must win.
        QCOMPARE(StickFileSystemName("vfat", test::FirstSector(image), quint64(100000)), QString("FAT16"));
    }
};

QTEST_GUILESS_MAIN(TestFatBootSector)
#include "TestFatBootSector.moc"
