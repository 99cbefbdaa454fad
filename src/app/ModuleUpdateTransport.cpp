#include "ModuleUpdateTransport.h"

namespace kfm {

std::shared_ptr<UpdateTransport> ModuleUpdateTransport::transport(QString& why)
{
    const std::lock_guard lock(m_mutex);
    if (!m_transport) {
        const NetServices* services = m_module->services();
        if (!services) {
            why = m_module->why();
            return nullptr;
        }
        m_transport = services->updateTransport();
    }
    return m_transport;
}

QString ModuleUpdateTransport::reachable(const UpdateServer& server)
{
    QString why;
    const std::shared_ptr<UpdateTransport> real = transport(why);
    return real ? real->reachable(server) : why;
}

QString ModuleUpdateTransport::fetch(const UpdateServer& server, const QString& fileName, const Sink& sink,
                                     const Events& events)
{
    QString why;
    const std::shared_ptr<UpdateTransport> real = transport(why);
    return real ? real->fetch(server, fileName, sink, events) : why;
}

} // namespace kfm
