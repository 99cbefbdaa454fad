#pragma once

#include "MailMessage.h"
#include "MailServer.h"

#include <QString>

#include <functional>

namespace kfm {

// Sends one message over SMTP. Implemented on libcurl in src/net; the mail job drives it on a worker.
class MailTransport
{
public:
    struct Events
    {
        // One line per server reply line as it arrives, in order, and the transport's own notices
        // (for example that the connection is not encrypted); never the account or the password.
        std::function<void(const QString& line)> status;
        // Polled during the send; true ends it.
        std::function<bool()> cancelled;
    };

    virtual ~MailTransport() = default;

    // Empty text when the server accepted the message, else why not, as a plain sentence that
    // never holds the account or the password.
    virtual QString send(const MailServer& server, const MailMessage& message, const Events& events) = 0;
};

} // namespace kfm
