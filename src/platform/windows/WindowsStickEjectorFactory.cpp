/*
 * Supplies the Windows ejector as the program's platform stick ejector.
 */
#include "platform/StickEjectorFactory.h"
#include "platform/windows/WindowsStickEjector.h"

namespace kfm {

std::unique_ptr<StickEjector> CreatePlatformStickEjector()
{
    return std::make_unique<WindowsStickEjector>();
}

} // namespace kfm
