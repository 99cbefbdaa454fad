/*
 * The Linux lister on the real /proc, /sys and /dev paths, watching udev and the mount table.
 */
#include "platform/StickListerFactory.h"
#include "platform/linux/LinuxStickLister.h"

namespace kfm {

std::unique_ptr<StickLister> CreatePlatformStickLister(const StickListing& listing)
{
    return std::make_unique<LinuxStickLister>(LinuxStickPaths{}, LinuxStickLister::Watch::System, listing);
}

} // namespace kfm
