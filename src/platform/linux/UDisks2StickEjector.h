#pragma once

#include "platform/linux/LinuxStickScan.h"
#include "usb/StickEjector.h"

namespace kfm {

// Which mount a stick's root is, and whether it is a drive the system can eject.
struct LinuxEjectTarget
{
    enum class Kind {
        Drive,        // a volume on a removable or USB-attached disk
        NotMounted,   // the root is no mount point
        FuseImage,    // a FUSE mount with no block device of its own (a stick image)
        FixedDisk,    // a volume on a disk that is neither removable nor on USB (listed through ListAllFatVolumes)
        NotRemovable, // any other mount: the system's own disks, network and memory file systems
    };

    Kind kind = Kind::NotMounted;
    QString mountPoint;
    QString device; // the device node of a Drive, as UDisks2 names it ("/dev/sdb1")
};

// Looks the root up in the mount table with the stick listing's own rules, so that a volume counts
// as ejectable exactly when it would be listed as a removable stick.
LinuxEjectTarget FindLinuxEjectTarget(const QString& root, const QList<MountEntry>& mounts,
                                      const LinuxStickPaths& paths);

// Ejects through UDisks2 on the system bus (its address from DBUS_SYSTEM_BUS_ADDRESS when set): the
// volume's Filesystem.Unmount, then the drive's PowerOff when its CanPowerOff says it may. UDisks2
// checks the user's rights (polkit) and unmounts the way the desktop does, so the file manager shows
// the stick as gone, and no root rights are needed here.
class UDisks2StickEjector final : public StickEjector
{
public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit UDisks2StickEjector(LinuxStickPaths paths = {}, int timeoutMs = DefaultTimeoutMs);

    EjectResult eject(const QString& root) override;

private:
    LinuxStickPaths m_paths;
    int m_timeoutMs;
};

} // namespace kfm
