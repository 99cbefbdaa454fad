#pragma once

#include "NetworkModule.h"
#include "update/UpdatePackageTools.h"

#include <memory>
#include <mutex>

namespace kfm {

// The network module's package checks, taken when an update run first needs them: the window maps
// libsodium, libcrypto and libarchive only then. A run fetches its description through the module
// first, so without the module it has failed before it gets here; the checks then refuse.
class ModuleUpdatePackageTools final : public UpdatePackageTools
{
public:
    explicit ModuleUpdatePackageTools(std::shared_ptr<NetworkModule> module) : m_module(std::move(module)) {}

    bool verifySignature(const QByteArray& message, const QByteArray& signature,
                         const QByteArray& publicKey) const override;
    QByteArray fileSha256(const QString& path) const override;
    Expected<> checkArchive(const QString& archivePath) const override;
    Expected<> unpackArchive(const QString& archivePath, const QString& folder,
                             const std::function<bool()>& cancelled) const override;

private:
    // The module's tools, or why the module cannot be loaded.
    Expected<std::shared_ptr<const UpdatePackageTools>> tools() const;

    std::shared_ptr<NetworkModule> m_module;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const UpdatePackageTools> m_tools;
};

} // namespace kfm
