/*
 * Reads what sysfs says about a block device. Both lookups build a link under sysRoot, one by
 * device numbers and one by kernel name. factsOfLink resolves that link to the device's real
 * folder and steps up to the whole disk when the device is a partition. It then reads the
 * removable flag and the size, and notes whether the path runs through a USB bus.
 */
#include "platform/linux/SysfsBlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kfm {

namespace {

QByteArray readAttribute(const QString& folder, const QString& name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Sysfs attributes are short single values; at most 64 bytes are read and the trailing newline
    // is trimmed.
    return file.read(64).trimmed();
}

std::optional<BlockDeviceFacts> factsOfLink(const QString& sysRoot, const QString& link)
{
    const QString device = QFileInfo(link).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(sysRoot).canonicalFilePath();
    // The resolved device must lie under the resolved root, so a lookup never leaves the given
    // tree; a missing device gives nothing.
    if (device.isEmpty() || canonicalRoot.isEmpty() || !device.startsWith(canonicalRoot + QLatin1Char('/')))
        return std::nullopt;

    // A partition has a "partition" attribute; its disk, which carries "removable", is its parent.
    const bool isPartition = QFileInfo::exists(device + QStringLiteral("/partition"));
    // For .../sdb/sdb1 the parent folder is .../sdb, the whole disk.
    const QString disk = isPartition ? QFileInfo(device).path() : device;

    BlockDeviceFacts facts;
    facts.name = QFileInfo(device).fileName();
    facts.disk = QFileInfo(disk).fileName();
    facts.removable = readAttribute(disk, QStringLiteral("removable")) == "1";
    // Only the part below the root is searched, so a root whose own path holds "/usb" does not
    // mark every device.
    facts.usb = device.mid(canonicalRoot.size()).contains(QStringLiteral("/usb"));
    bool ok = false;
    const qint64 sectors = readAttribute(device, QStringLiteral("size")).toLongLong(&ok);
    // sysfs counts in 512-byte units whatever the device's own sector size.
    facts.sizeBytes = ok && sectors > 0 ? sectors * 512 : 0;
    return facts;
}

} // namespace

std::optional<BlockDeviceFacts> ReadBlockDeviceFacts(const QString& sysRoot, quint32 major, quint32 minor)
{
    return factsOfLink(sysRoot, sysRoot + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor));
}

std::optional<BlockDeviceFacts> ReadBlockDeviceFactsByName(const QString& sysRoot, const QString& name)
{
    // A name with a slash or a leading dot, such as "..", could lead out of class/block and is
    // refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return factsOfLink(sysRoot, sysRoot + QStringLiteral("/class/block/") + name);
}

} // namespace kfm
