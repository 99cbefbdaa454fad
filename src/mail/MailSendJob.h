#pragma once

#include "MailMessage.h"
#include "MailServer.h"
#include "MailTransport.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace kfm {

struct MailSendResult
{
    bool sent = false;
    QString error; // why not, when not sent
};

// One send of one message. Tests run it in place; the window runs it on a worker, so the status
// callback is called on that worker, in the order the server's lines arrive.
class MailSendJob final
{
public:
    MailSendJob(std::shared_ptr<MailTransport> transport, MailServer server, MailMessage message);

    void setStatus(std::function<void(const QString& line)> status) { m_status = std::move(status); }
    // May be called from any thread; the send ends at its next chance.
    void cancel() { m_cancelled = true; }
    void run();

    const MailMessage& message() const { return m_message; }
    const MailSendResult& result() const { return m_result; }

private:
    std::shared_ptr<MailTransport> m_transport;
    MailServer m_server;
    MailMessage m_message;
    std::function<void(const QString&)> m_status;
    std::atomic<bool> m_cancelled{false};
    MailSendResult m_result;
};

} // namespace kfm
