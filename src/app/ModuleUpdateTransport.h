#pragma once

#include "NetworkModule.h"
#include "update/UpdateTransport.h"

#include <memory>
#include <mutex>

namespace kfm {

// The network module's FTP transport to the update server, made when the first check reaches out.
// Without the module the server counts as unreachable, for the reason the module gives.
class ModuleUpdateTransport final : public UpdateTransport
{
public:
    explicit ModuleUpdateTransport(std::shared_ptr<NetworkModule> module) : m_module(std::move(module)) {}

    Expected<> reachable(const UpdateServer& server) override;
    Expected<> fetch(const UpdateServer& server, const QString& fileName, const Sink& sink,
                     const Events& events) override;

private:
    // The module's transport, or why the module cannot be loaded.
    Expected<std::shared_ptr<UpdateTransport>> transport();

    std::shared_ptr<NetworkModule> m_module;
    std::mutex m_mutex;
    std::shared_ptr<UpdateTransport> m_transport;
};

} // namespace kfm
