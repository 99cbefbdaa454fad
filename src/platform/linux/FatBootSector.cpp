/*
 * Recognises and reads the first sector of a FAT volume. ParseFatBootSector rejects bytes without
 * the boot signature and those that name themselves NTFS or exFAT. It then reads the parameter
 * block in little-endian, checks it for sane values and derives the data-cluster count, from which
 * FatTypeFromClusterCount picks FAT12, FAT16 or FAT32. That type in turn decides where the label
 * is read.
 */
#include "platform/linux/FatBootSector.h"

#include <QLatin1String>

namespace kfm {

namespace {

constexpr qsizetype SectorSize = 512;
constexpr QLatin1String Fat32("FAT32");

// The caller keeps at + 1 in range; the 512-byte minimum that hasSignature demands covers every
// offset read here.
quint32 le16(QByteArrayView b, qsizetype at)
{
    return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
}

quint32 le32(QByteArrayView b, qsizetype at)
{
    // Two 16-bit halves joined, so bytes 01 02 03 04 give 0x04030201.
    return le16(b, at) | le16(b, at + 2) << 16;
}

bool hasSignature(QByteArrayView sector)
{
    // The size check comes first, so offsets 510 and 511, and every fixed offset read later,
    // exist.
    return sector.size() >= SectorSize && quint8(sector[510]) == 0x55 && quint8(sector[511]) == 0xAA;
}

bool isPowerOfTwo(quint32 v)
{
    // v & (v - 1) clears the lowest set bit, so only a single set bit leaves zero; zero is
    // excluded on its own because 0 & (0 - 1) is also zero.
    return v != 0 && (v & (v - 1)) == 0;
}

QString labelAt(QByteArrayView sector, qsizetype at)
{
    // The extended boot signature says whether the label field is there at all.
    if (quint8(sector[at - 5]) != 0x29)
        return {};
    // The 11-byte field is padded with spaces, hence trimmed; Latin-1 maps every byte to a
    // character, so no byte is refused.
    QString label = QString::fromLatin1(sector.sliced(at, 11).toByteArray()).trimmed();
    return label == QLatin1String("NO NAME") ? QString() : label;
}

} // namespace

// The bounds are strict: 4084 clusters is FAT12, 4085 is FAT16, 65524 is FAT16 and 65525 is FAT32.
QString FatTypeFromClusterCount(quint64 clusters)
{
    if (clusters < 4085)
        return QStringLiteral("FAT12");
    if (clusters < 65525)
        return QStringLiteral("FAT16");
    return Fat32;
}

bool IsNtfsBootSector(QByteArrayView sector)
{
    // The name at offset 3 is eight bytes padded with spaces, so the trailing blanks take part in
    // the comparison.
    return hasSignature(sector) && sector.sliced(3, 8) == QByteArrayView("NTFS    ");
}

bool IsExFatBootSector(QByteArrayView sector)
{
    return hasSignature(sector) && sector.sliced(3, 8) == QByteArrayView("EXFAT   ");
}

std::optional<FatBootSector> ParseFatBootSector(QByteArrayView sector)
{
    // NTFS and exFAT sectors carry the same signature, so they are turned away by name before
    // their bytes could pass as FAT fields.
    if (!hasSignature(sector) || IsNtfsBootSector(sector) || IsExFatBootSector(sector))
        return std::nullopt;
    const quint32 bytesPerSector = le16(sector, 11);
    const quint32 sectorsPerCluster = quint8(sector[13]);
    const quint32 reservedSectors = le16(sector, 14);
    const quint32 fatCount = quint8(sector[16]);
    const quint32 rootEntries = le16(sector, 17);
    // The 16-bit counts are zero when the value does not fit them; the 32-bit fields at 32 and 36
    // then hold it, which is how FAT32 stores its FAT size.
    const quint32 totalSectors = le16(sector, 19) != 0 ? le16(sector, 19) : le32(sector, 32);
    const quint32 sectorsPerFat = le16(sector, 22) != 0 ? le16(sector, 22) : le32(sector, 36);
    // A zero sectors-per-cluster fails isPowerOfTwo, which keeps the cluster division below from
    // dividing by zero.
    if (bytesPerSector < 512 || bytesPerSector > 4096 || !isPowerOfTwo(bytesPerSector) ||
        !isPowerOfTwo(sectorsPerCluster) || reservedSectors == 0 || fatCount == 0 || sectorsPerFat == 0)
        return std::nullopt;

    // Rounded up to whole sectors: 512 entries of 32 bytes on 512-byte sectors give 32 sectors,
    // and FAT32, with no fixed root entries, gives 0.
    const quint64 rootDirSectors = (quint64(rootEntries) * 32 + bytesPerSector - 1) / bytesPerSector;
    const quint64 metaSectors = reservedSectors + quint64(fatCount) * sectorsPerFat + rootDirSectors;
    // Metadata that fills the volume leaves no data clusters and is taken as damage; this also
    // keeps the unsigned subtraction below from wrapping.
    if (metaSectors >= totalSectors)
        return std::nullopt;

    FatBootSector result;
    // Example: 2,000,000 sectors, 32 reserved, 2 FATs of 1,000 sectors and no root sectors give
    // (2,000,000 - 2,032) / 8 = 249,746 clusters at 8 sectors each, so FAT32.
    result.clusterCount = (totalSectors - metaSectors) / sectorsPerCluster;
    result.fatType = FatTypeFromClusterCount(result.clusterCount);
    // FAT32 keeps a longer parameter block, so its label sits further on.
    result.label = labelAt(sector, result.fatType == Fat32 ? 71 : 43);
    return result;
}

} // namespace kfm
