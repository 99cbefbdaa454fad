/*
 * Forwards the update's package checks to tools that the network module makes when they are first
 * asked for, kept under the mutex. A load failure becomes false, an empty hash or the module's
 * reason as an error, depending on what each check returns.
 */
#include "ModuleUpdatePackageTools.h"

namespace kfm {

Expected<std::shared_ptr<const UpdatePackageTools>> ModuleUpdatePackageTools::tools() const
{
    // The lock covers the module's first load, so concurrent first checks make the tools once.
    const std::lock_guard lock(m_mutex);
    if (!m_tools) {
        const NetServices* services = m_module->services();
        if (!services)
            return Unexpected(m_module->why());
        // Kept once made; a failure keeps nothing, so each later check asks the module again and
        // gets its remembered failure.
        m_tools = services->updatePackageTools();
    }
    return m_tools;
}

// Without the module a signature counts as false and a file as unreadable: both refuse the update.
bool ModuleUpdatePackageTools::verifySignature(const QByteArray& message, const QByteArray& signature,
                                               const QByteArray& publicKey) const
{
    const auto real = tools();
    return real && (*real)->verifySignature(message, signature, publicKey);
}

QByteArray ModuleUpdatePackageTools::fileSha256(const QString& path) const
{
    const auto real = tools();
    return real ? (*real)->fileSha256(path) : QByteArray();
}

Expected<> ModuleUpdatePackageTools::checkArchive(const QString& archivePath) const
{
    const auto real = tools();
    if (!real)
        return Unexpected(real.error());
    // The archive is checked by the module's tools only; no check happens here.
    return (*real)->checkArchive(archivePath);
}

Expected<> ModuleUpdatePackageTools::unpackArchive(const QString& archivePath, const QString& folder,
                                                   const std::function<bool()>& cancelled) const
{
    const auto real = tools();
    if (!real)
        return Unexpected(real.error());
    // `cancelled` is passed on unchanged for the module's unpack to poll.
    return (*real)->unpackArchive(archivePath, folder, cancelled);
}

} // namespace kfm
