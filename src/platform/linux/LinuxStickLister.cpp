#include "platform/linux/LinuxStickLister.h"

#include <QFile>

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

namespace kfm {

LinuxStickLister::LinuxStickLister(LinuxStickPaths paths, Watch watch, StickListing listing, QObject* parent)
    : StickLister(parent), m_paths(std::move(paths)), m_listing(listing)
{
    m_volumes = stickVolumes(ReadProcFile(m_paths.mountInfo));
    if (watch == Watch::System) {
        watchMountTable();
        watchUdev();
    }
}

LinuxStickLister::~LinuxStickLister()
{
    m_udevNotifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    m_mountNotifier.reset();
    if (m_mountFd >= 0)
        ::close(m_mountFd);
}

StickList LinuxStickLister::sticks()
{
    const QList<MountEntry> mounts = ParseMountInfo(ReadProcFile(m_paths.mountInfo));
    return DescribeStickMounts(SelectStickMounts(mounts, m_paths.sysRoot, m_listing), m_paths);
}

QSet<QString> LinuxStickLister::stickVolumes(const QByteArray& mountInfo) const
{
    QSet<QString> volumes;
    for (const StickMount& stick : SelectStickMounts(ParseMountInfo(mountInfo), m_paths.sysRoot, m_listing))
        volumes.insert(stick.mount.mountPoint);
    return volumes;
}

void LinuxStickLister::mountTableChanged(const QByteArray& mountInfo)
{
    const QSet<QString> now = stickVolumes(mountInfo);
    const bool gone = !(m_volumes - now).isEmpty();
    const bool came = !(now - m_volumes).isEmpty();
    m_volumes = now;
    // Removal first: the chosen stick is forgotten before a newly mounted one is listed.
    if (gone)
        emit removal();
    if (came)
        emit arrival();
}

void LinuxStickLister::watchMountTable()
{
    m_mountFd = ::open(QFile::encodeName(m_paths.mountInfo).constData(), O_RDONLY | O_CLOEXEC);
    if (m_mountFd < 0)
        return;
    // The kernel flags a changed mount table as an exceptional condition (POLLPRI) on an open fd.
    m_mountNotifier = std::make_unique<QSocketNotifier>(m_mountFd, QSocketNotifier::Exception);
    connect(m_mountNotifier.get(), &QSocketNotifier::activated, this, &LinuxStickLister::readMountTableFd);
    readMountTableFd();
}

void LinuxStickLister::readMountTableFd()
{
    // Reading the table through the same fd from its start is what clears the flag.
    if (::lseek(m_mountFd, 0, SEEK_SET) != 0)
        return;
    QByteArray text;
    char buffer[8192];
    ssize_t n = 0;
    while ((n = ::read(m_mountFd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    // A failed read is no news: taking it for an empty table would report every stick as gone.
    if (n < 0 || text.isEmpty())
        return;
    mountTableChanged(text);
}

void LinuxStickLister::watchUdev()
{
    m_udev = udev_new();
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return;
    // One event per USB device, not one per interface, as the Windows device interface class gives.
    udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", "usb_device");
    if (udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return;
    m_udevNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_udevNotifier.get(), &QSocketNotifier::activated, this, &LinuxStickLister::readUdevEvent);
}

void LinuxStickLister::readUdevEvent()
{
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    const QByteArray action = udev_device_get_action(device);
    udev_device_unref(device);
    if (action == "add")
        emit arrival();
    else if (action == "remove")
        emit removal();
}

} // namespace kfm
