#pragma once

#include <QList>
#include <QString>

namespace kfm {

// One removable drive that can serve as the stick. The root is the mount point: it plays the role a
// drive letter plays on Windows, and paths on the stick are built from it.
struct StickInfo
{
    QString root;
    QString label;        // volume label, empty when it can't be read
    QString fileSystem;   // "FAT32", "FAT16", "FAT12", "exFAT", "NTFS" or the system's own type name
    qint64 totalSize = 0; // bytes; 0 when unknown or without media

    bool operator==(const StickInfo&) const = default;
};

using StickList = QList<StickInfo>;

} // namespace kfm
