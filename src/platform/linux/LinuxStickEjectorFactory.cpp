/*
 * The Linux ejector, working through UDisks2 with its default paths and timeout.
 */
#include "platform/StickEjectorFactory.h"
#include "platform/linux/UDisks2StickEjector.h"

namespace kfm {

std::unique_ptr<StickEjector> CreatePlatformStickEjector()
{
    return std::make_unique<UDisks2StickEjector>();
}

} // namespace kfm
