#include "platform/linux/LinuxStickScan.h"

#include "platform/linux/FatBootSector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/statvfs.h>

namespace kfm {

namespace {

std::optional<BlockDeviceFacts> factsOf(const MountEntry& mount, const QString& sysRoot)
{
    if (auto facts = ReadBlockDeviceFacts(sysRoot, mount.major, mount.minor))
        return facts;
    // FUSE mounts (ntfs-3g, fusefat) carry a device number of their own; their source names the device.
    if (!mount.source.startsWith(QLatin1String("/dev/")))
        return std::nullopt;
    const QString canonical = QFileInfo(mount.source).canonicalFilePath();
    return ReadBlockDeviceFactsByName(sysRoot, QFileInfo(canonical.isEmpty() ? mount.source : canonical).fileName());
}

bool isFatType(const QString& fsType)
{
    return fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos") ||
           fsType == QLatin1String("fuse.fusefat");
}

bool needsBootSector(const QString& fsType)
{
    return isFatType(fsType) || fsType.startsWith(QLatin1String("fuseblk")) || fsType == QLatin1String("exfat");
}

QString deviceNode(const StickMount& stick, const LinuxStickPaths& paths)
{
    const QFileInfo source(stick.mount.source);
    if (source.isAbsolute() && source.exists())
        return source.canonicalFilePath();
    return paths.devRoot + QLatin1Char('/') + stick.facts.name;
}

QByteArray readBootSector(const QString& node)
{
    QFile device(node);
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return device.read(512);
}

QString labelFromLinks(const QString& byLabel, const QString& node)
{
    const QString target = QFileInfo(node).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QFileInfoList links = QDir(byLabel).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == target)
            return DecodeUdevLabel(link.fileName());
    }
    return {};
}

} // namespace

QList<StickMount> SelectStickMounts(const QList<MountEntry>& mounts, const QString& sysRoot,
                                    const StickListing& listing)
{
    // The disks the system runs from. "/" alone misses a root behind LVM or encryption, whose
    // /boot still lies on the real disk.
    static const QStringList SystemMountPoints{"/", "/boot", "/boot/efi", "/efi", "/usr", "/var", "/home"};
    QSet<QString> systemDisks;
    for (const MountEntry& mount : mounts) {
        if (SystemMountPoints.contains(mount.mountPoint)) {
            if (const auto facts = factsOf(mount, sysRoot))
                systemDisks.insert(facts->disk);
        }
    }

    QList<StickMount> sticks;
    QSet<QString> volumes;
    for (const MountEntry& mount : mounts) {
        // A bind mount of a folder inside the stick is not a second stick.
        if (mount.root != QLatin1String("/") || SystemMountPoints.contains(mount.mountPoint))
            continue;
        const auto facts = factsOf(mount, sysRoot);
        const bool removable = facts && (facts->removable || facts->usb);
        // A FAT volume that says it is fixed. One on a device that sysfs does not describe could lie
        // on a system disk unseen; an image file (a FUSE mount's source) is no disk of its own.
        const bool fixedFat = listing.listAllFatVolumes && isFatType(mount.fsType) &&
                              (facts || !mount.source.startsWith(QLatin1String("/dev/")));
        if (!(removable || fixedFat) || (facts && systemDisks.contains(facts->disk)))
            continue;
        // One volume mounted twice is one stick. A FUSE mount names its image when the daemon tells
        // it (else just itself, as fusefat does: then each mount counts on its own).
        const QString volume = facts                                  ? facts->name
                               : QFileInfo(mount.source).isAbsolute() ? mount.source
                                                                      : QStringLiteral("mount:") + mount.mountPoint;
        if (volumes.contains(volume))
            continue;
        volumes.insert(volume);
        sticks.append({mount, facts.value_or(BlockDeviceFacts{})});
    }
    return sticks;
}

QString StickFileSystemName(const QString& fsType, QByteArrayView bootSector, std::optional<quint64> clusterCount)
{
    // ntfs, ntfs3, and ntfs-3g through FUSE when it names itself ("fuseblk.ntfs-3g").
    if (IsNtfsBootSector(bootSector) || fsType.contains(QLatin1String("ntfs")))
        return QStringLiteral("NTFS");
    if (IsExFatBootSector(bootSector) || fsType == QLatin1String("exfat") || fsType.endsWith(QLatin1String(".exfat")))
        return QStringLiteral("exFAT");
    if (isFatType(fsType) || fsType.startsWith(QLatin1String("fuseblk"))) {
        if (const auto fat = ParseFatBootSector(bootSector))
            return fat->fatType;
        if (isFatType(fsType) && clusterCount)
            return FatTypeFromClusterCount(*clusterCount);
    }
    return fsType;
}

QString DecodeUdevLabel(const QString& linkName)
{
    const QByteArray in = linkName.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out);
}

StickList DescribeStickMounts(const QList<StickMount>& mounts, const LinuxStickPaths& paths)
{
    StickList sticks;
    for (const StickMount& stick : mounts) {
        StickInfo info;
        info.root = stick.mount.mountPoint;
        const QString node = deviceNode(stick, paths);
        // Reading the device needs the disk group or root; without it the mount still tells enough.
        const QByteArray boot = needsBootSector(stick.mount.fsType) ? readBootSector(node) : QByteArray();

        std::optional<quint64> clusters;
        struct statvfs vfs
        {
        };
        if (::statvfs(QFile::encodeName(info.root).constData(), &vfs) == 0) {
            info.totalSize = qint64(vfs.f_blocks) * qint64(vfs.f_frsize);
            // vfat reports one block per cluster, so the block count is the cluster count. fusefat
            // reports no blocks and puts the cluster count into the file count instead.
            clusters = vfs.f_blocks;
            if (vfs.f_blocks == 0 && stick.mount.fsType == QLatin1String("fuse.fusefat"))
                clusters = vfs.f_files;
        }
        if (info.totalSize <= 0)
            info.totalSize = stick.facts.sizeBytes;

        info.fileSystem = StickFileSystemName(stick.mount.fsType, boot, clusters);
        info.label = labelFromLinks(paths.byLabel, node);
        if (info.label.isEmpty()) {
            if (const auto fat = ParseFatBootSector(boot))
                info.label = fat->label;
        }
        sticks.append(info);
    }
    return sticks;
}

} // namespace kfm
