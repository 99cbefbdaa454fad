#include "ModuleUpdatePackageTools.h"

namespace kfm {

std::shared_ptr<const UpdatePackageTools> ModuleUpdatePackageTools::tools(QString& why) const
{
    const std::lock_guard lock(m_mutex);
    if (!m_tools) {
        const NetServices* services = m_module->services();
        if (!services) {
            why = m_module->why();
            return nullptr;
        }
        m_tools = services->updatePackageTools();
    }
    return m_tools;
}

bool ModuleUpdatePackageTools::verifySignature(const QByteArray& message, const QByteArray& signature,
                                               const QByteArray& publicKey) const
{
    QString why;
    const auto real = tools(why);
    return real && real->verifySignature(message, signature, publicKey);
}

QByteArray ModuleUpdatePackageTools::fileSha256(const QString& path) const
{
    QString why;
    const auto real = tools(why);
    return real ? real->fileSha256(path) : QByteArray();
}

QString ModuleUpdatePackageTools::checkArchive(const QString& archivePath) const
{
    QString why;
    const auto real = tools(why);
    return real ? real->checkArchive(archivePath) : why;
}

QString ModuleUpdatePackageTools::unpackArchive(const QString& archivePath, const QString& folder,
                                                const std::function<bool()>& cancelled) const
{
    QString why;
    const auto real = tools(why);
    return real ? real->unpackArchive(archivePath, folder, cancelled) : why;
}

} // namespace kfm
