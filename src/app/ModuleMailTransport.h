#pragma once

#include "NetworkModule.h"
#include "mail/MailTransport.h"

#include <memory>
#include <mutex>

namespace kfm {

// The network module's SMTP transport, made when the first mail goes out. Without the module the
// send fails and says why.
class ModuleMailTransport final : public MailTransport
{
public:
    explicit ModuleMailTransport(std::shared_ptr<NetworkModule> module) : m_module(std::move(module)) {}

    QString send(const MailServer& server, const MailMessage& message, const Events& events) override;

private:
    std::shared_ptr<NetworkModule> m_module;
    std::mutex m_mutex;
    std::shared_ptr<MailTransport> m_transport;
};

} // namespace kfm
