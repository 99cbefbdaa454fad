#pragma once

#include <QString>

namespace kfm {

// Windows' reasons for refusing to eject a device (PNP_VETO_TYPE of cfg.h), by their numbers, so that
// the sentence for each is made and tested on any system.
enum class EjectVeto : int {
    Unknown = 0,
    LegacyDevice = 1,
    PendingClose = 2,
    WindowsApp = 3,
    WindowsService = 4,
    OutstandingOpen = 5,
    Device = 6,
    Driver = 7,
    IllegalDeviceRequest = 8,
    InsufficientPower = 9,
    NonDisableable = 10,
    LegacyDriver = 11,
    InsufficientRights = 12,
    AlreadyRemoved = 13,
};

// Why Windows refused, as a plain clause: `vetoName` is what it named with the refusal (a program, a
// service, a driver or a device instance, as the type says), quoted as given; it may be empty.
QString EjectVetoReason(int vetoType, const QString& vetoName);

} // namespace kfm
