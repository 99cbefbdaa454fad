#pragma once

#include "NetworkModule.h"
#include "cloud/CloudStore.h"

#include <memory>
#include <mutex>

namespace kfm {

// The network module's firmware store, made (with its token store) when the store is first used: the
// system's secret store is not asked before then. Without the module a connect fails and says why.
class ModuleCloudStore final : public CloudStore
{
public:
    ModuleCloudStore(std::shared_ptr<NetworkModule> module, CloudConfig config, NetServices::BrowserOpener openBrowser);

    Expected<> connect(const Progress& progress) override;
    Expected<QList<CloudItem>> list(const Progress& progress) override;
    Expected<std::unique_ptr<StagedFile>> fetch(const CloudItem& item, const QString& targetFile,
                                                const Progress& progress) override;
    // A store not made yet has no tokens to save, no connection to forget and has refused nothing.
    Expected<> saveTokens() override;
    void disconnect() override;
    void forgetSignIn() override;
    bool connected() const override;
    void beginSync() override;
    QString signInFailure() const override;
    QString serviceName() const override;

private:
    // The store, made on the first call, or why the module cannot be loaded.
    Expected<std::shared_ptr<CloudStore>> store() const;
    std::shared_ptr<CloudStore> made() const;

    std::shared_ptr<NetworkModule> m_module;
    CloudConfig m_config;
    NetServices::BrowserOpener m_openBrowser;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<CloudStore> m_store;
};

} // namespace kfm
