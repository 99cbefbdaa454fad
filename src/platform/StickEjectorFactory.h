#pragma once

#include "usb/StickEjector.h"

#include <memory>

namespace kfm {

// The running system's ejector; implemented once per operating system. It keeps no connection open
// between calls, so one may be made on the thread that uses it.
std::unique_ptr<StickEjector> CreatePlatformStickEjector();

} // namespace kfm
