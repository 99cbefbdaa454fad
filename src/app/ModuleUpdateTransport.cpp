/*
 * Forwards reachable and fetch to a transport that the network module makes on first use and keeps
 * under the mutex. When the module cannot load, both return its reason as the error without
 * contacting the server.
 */
#include "ModuleUpdateTransport.h"

namespace kfm {

Expected<std::shared_ptr<UpdateTransport>> ModuleUpdateTransport::transport()
{
    // The lock ends when transport() returns, so only the first load is serialised; fetches run
    // side by side.
    const std::lock_guard lock(m_mutex);
    if (!m_transport) {
        const NetServices* services = m_module->services();
        if (!services)
            return Unexpected(m_module->why());
        m_transport = services->updateTransport();
    }
    return m_transport;
}

Expected<> ModuleUpdateTransport::reachable(const UpdateServer& server)
{
    const Expected<std::shared_ptr<UpdateTransport>> real = transport();
    if (!real)
        return Unexpected(real.error());
    return (*real)->reachable(server);
}

Expected<> ModuleUpdateTransport::fetch(const UpdateServer& server, const QString& fileName, const Sink& sink,
                                        const Events& events)
{
    const Expected<std::shared_ptr<UpdateTransport>> real = transport();
    if (!real)
        return Unexpected(real.error());
    return (*real)->fetch(server, fileName, sink, events);
}

} // namespace kfm
