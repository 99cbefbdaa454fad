#pragma once

#include "usb/StickEjector.h"

namespace kfm {

// Ejects as Windows' "Safely Remove Hardware" does: finds the disk under the drive letter and asks the
// Plug and Play manager to eject the device it hangs from (CM_Request_Device_EjectW). Windows then
// asks every program and service holding the volume, dismounts it (which flushes it) and powers the
// port off; a program that still holds a file vetoes, and its veto is the reason shown.
class WindowsStickEjector final : public StickEjector
{
public:
    EjectResult eject(const QString& root) override;
};

} // namespace kfm
