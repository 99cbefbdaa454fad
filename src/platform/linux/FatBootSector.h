#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kfm {

struct FatBootSector
{
    QString fatType; // "FAT12", "FAT16" or "FAT32", by the cluster count as Windows decides it
    QString label;   // empty when the volume has none ("NO NAME")
    quint64 clusterCount = 0;
};

// The first sector of a FAT volume; nothing when the bytes are no FAT boot sector (exFAT and NTFS
// included), so a damaged sector is never taken for a file system.
std::optional<FatBootSector> ParseFatBootSector(QByteArrayView sector);

// Microsoft's rule: the FAT version follows from the number of data clusters alone.
QString FatTypeFromClusterCount(quint64 clusters);

bool IsNtfsBootSector(QByteArrayView sector);
bool IsExFatBootSector(QByteArrayView sector);

} // namespace kfm
