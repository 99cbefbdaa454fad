#pragma once

#include "platform/linux/MountInfo.h"
#include "platform/linux/SysfsBlock.h"
#include "usb/StickInfo.h"
#include "usb/StickLister.h"

#include <QByteArrayView>

#include <optional>

namespace kfm {

// Where the system's facts are read; tests point these at files and folders of their own.
struct LinuxStickPaths
{
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString sysRoot = QStringLiteral("/sys");
    QString byLabel = QStringLiteral("/dev/disk/by-label");
    QString devRoot = QStringLiteral("/dev");
};

struct StickMount
{
    MountEntry mount;
    BlockDeviceFacts facts; // empty for a volume with no block device of its own (a FUSE-mounted image)
};

// The mounts that may serve as the stick: whole volumes on removable or USB-attached disks, and
// with `listAllFatVolumes` every FAT volume; one mount per volume, never one on a disk that holds
// the system.
QList<StickMount> SelectStickMounts(const QList<MountEntry>& mounts, const QString& sysRoot,
                                    const StickListing& listing = {});

// The name Windows would report for the volume's file system.
QString StickFileSystemName(const QString& fsType, QByteArrayView bootSector, std::optional<quint64> clusterCount);

// udev writes unsafe characters of a label as \xHH in the link names under /dev/disk/by-label.
QString DecodeUdevLabel(const QString& linkName);

// Reads label, file system and size of each mount from the device, the label links and statvfs.
StickList DescribeStickMounts(const QList<StickMount>& mounts, const LinuxStickPaths& paths);

} // namespace kfm
