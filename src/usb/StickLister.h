#pragma once

#include "usb/StickInfo.h"

#include <QObject>

namespace kfm {

// What the installation lets count as a stick beyond removable and USB-attached drives (the
// deployment file's [Sticks] section).
struct StickListing
{
    // Card readers and USB disks that call themselves fixed, and stick images mounted through FUSE:
    // every mounted FAT12/16/32 volume that is not on a disk holding the system.
    bool listAllFatVolumes = false;
};

// What the operating system tells about removable drives. Each system has its own implementation
// (see platform/StickListerFactory.h); tests use a fake. The signals are delivered on the thread the
// lister lives in, the user-interface thread.
class StickLister : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~StickLister() override = default;

    // Every removable or USB-attached drive that is ready to be written, in the system's order.
    // The system disk is never among them.
    virtual StickList sticks() = 0;

signals:
    // A USB device was plugged in or a removable file system became available.
    void arrival();
    // A USB device was pulled out or a removable file system went away.
    void removal();
};

} // namespace kfm
