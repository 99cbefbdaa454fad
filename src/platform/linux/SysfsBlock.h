#pragma once

#include <QString>

#include <optional>

namespace kfm {

// What sysfs says about the block device under a mounted file system.
struct BlockDeviceFacts
{
    QString name;           // the partition or whole disk as the kernel names it ("sdb1")
    QString disk;           // the whole disk it belongs to ("sdb")
    bool removable = false; // the disk's "removable" flag
    bool usb = false;       // attached through a USB bus
    qint64 sizeBytes = 0;
};

// sysRoot is "/sys" on a running system, a folder tree of the same shape in tests. The device is
// found by its numbers (sysRoot/dev/block/M:m) or by its kernel name (sysRoot/class/block/name).
std::optional<BlockDeviceFacts> ReadBlockDeviceFacts(const QString& sysRoot, quint32 major, quint32 minor);
std::optional<BlockDeviceFacts> ReadBlockDeviceFactsByName(const QString& sysRoot, const QString& name);

} // namespace kfm
