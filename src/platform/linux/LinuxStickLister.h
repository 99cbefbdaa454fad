#pragma once

#include "platform/linux/LinuxStickScan.h"
#include "usb/StickLister.h"

#include <QSet>
#include <QSocketNotifier>

#include <memory>

struct udev;
struct udev_monitor;

namespace kfm {

// Removable drives from the mount table and sysfs. Hot-plug comes from two sources: udev reports
// every USB device added or removed (as Windows does for its USB device interface), and the mount
// table tells when a removable file system appears or goes, which catches a stick the desktop
// mounts only after udev has spoken.
class LinuxStickLister final : public StickLister
{
    Q_OBJECT

public:
    enum class Watch { None, System };

    explicit LinuxStickLister(LinuxStickPaths paths = {}, Watch watch = Watch::None, StickListing listing = {},
                              QObject* parent = nullptr);
    ~LinuxStickLister() override;

    StickList sticks() override;

    // Compares the sticks of a new mount table with those of the last one and reports the change.
    void mountTableChanged(const QByteArray& mountInfo);

private:
    QSet<QString> stickVolumes(const QByteArray& mountInfo) const;
    void watchMountTable();
    void watchUdev();
    void readMountTableFd();
    void readUdevEvent();

    LinuxStickPaths m_paths;
    StickListing m_listing;
    QSet<QString> m_volumes; // mount points of the sticks in the last mount table seen
    int m_mountFd = -1;
    std::unique_ptr<QSocketNotifier> m_mountNotifier;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_udevNotifier;
};

} // namespace kfm
