/*
 * Runs one send through the transport and keeps its outcome in m_result. Without a transport it
 * fails at once; otherwise the transport's hooks are bridged to the status callback and the atomic
 * cancel flag, and an empty error means sent.
 */
#include "MailSendJob.h"

namespace kfm {

MailSendJob::MailSendJob(std::shared_ptr<MailTransport> transport, MailServer server, MailMessage message)
    : m_transport(std::move(transport)), m_server(std::move(server)), m_message(std::move(message))
{}

void MailSendJob::run()
{
    if (!m_transport) {
        m_result = {false, QStringLiteral("this program was built without a mail transport")};
        return;
    }
    MailTransport::Events events;
    events.status = [this](const QString& line) {
        if (m_status)
            m_status(line);
    };
    events.cancelled = [this] { return m_cancelled.load(); };
    const QString error = m_transport->send(m_server, m_message, events);
    m_result = {error.isEmpty(), error};
}

} // namespace kfm
