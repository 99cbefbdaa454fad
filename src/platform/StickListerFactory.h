#pragma once

#include "usb/StickLister.h"

#include <memory>

namespace kfm {

// The running system's lister, watching for hot-plug; implemented once per operating system.
std::unique_ptr<StickLister> CreatePlatformStickLister(const StickListing& listing = {});

} // namespace kfm
