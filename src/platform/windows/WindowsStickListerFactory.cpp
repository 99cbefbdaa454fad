/*
 * Creates the Windows stick lister for the given listing, watching in its System mode.
 */
#include "platform/StickListerFactory.h"
#include "platform/windows/WindowsStickLister.h"

namespace kfm {

std::unique_ptr<StickLister> CreatePlatformStickLister(const StickListing& listing)
{
    return std::make_unique<WindowsStickLister>(WindowsStickLister::Watch::System, listing);
}

} // namespace kfm
