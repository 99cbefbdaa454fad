#pragma once

#include "usb/StickInfo.h"

#include <QObject>

namespace kfm {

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
