/*
 * Sends through a transport the module makes on the first send, or returns the module's reason;
 * the send itself runs outside the lock.
 */
#include "ModuleMailTransport.h"

namespace kfm {

QString ModuleMailTransport::send(const MailServer& server, const MailMessage& message, const Events& events)
{
    std::shared_ptr<MailTransport> transport;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_transport) {
            const NetServices* services = m_module->services();
            if (!services)
                return m_module->why();
            m_transport = services->mailTransport();
        }
        transport = m_transport;
    }
    return transport->send(server, message, events);
}

} // namespace kfm
