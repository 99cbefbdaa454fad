#include "ModuleCloudStore.h"

namespace kfm {

ModuleCloudStore::ModuleCloudStore(std::shared_ptr<NetworkModule> module, CloudConfig config,
                                   NetServices::BrowserOpener openBrowser)
    : m_module(std::move(module)), m_config(std::move(config)), m_openBrowser(std::move(openBrowser))
{}

std::shared_ptr<CloudStore> ModuleCloudStore::store(QString& why) const
{
    const std::lock_guard lock(m_mutex);
    if (!m_store) {
        const NetServices* services = m_module->services();
        if (!services) {
            why = m_module->why();
            return nullptr;
        }
        m_store = services->cloudStore(m_config, m_openBrowser);
    }
    return m_store;
}

std::shared_ptr<CloudStore> ModuleCloudStore::made() const
{
    const std::lock_guard lock(m_mutex);
    return m_store;
}

QString ModuleCloudStore::connect(const Progress& progress)
{
    QString why;
    const std::shared_ptr<CloudStore> real = store(why);
    return real ? real->connect(progress) : why;
}

QString ModuleCloudStore::list(QList<CloudItem>& topLevel, const Progress& progress)
{
    QString why;
    const std::shared_ptr<CloudStore> real = store(why);
    return real ? real->list(topLevel, progress) : why;
}

QString ModuleCloudStore::download(const CloudItem& item, const QString& targetFile, const Progress& progress,
                                   WholeFileBatch* batch)
{
    QString why;
    const std::shared_ptr<CloudStore> real = store(why);
    return real ? real->download(item, targetFile, progress, batch) : why;
}

QString ModuleCloudStore::saveTokens()
{
    const std::shared_ptr<CloudStore> real = made();
    return real ? real->saveTokens() : QString();
}

void ModuleCloudStore::disconnect()
{
    if (const std::shared_ptr<CloudStore> real = made())
        real->disconnect();
}

void ModuleCloudStore::forgetSignIn()
{
    // The stored sign-in is forgotten where it is kept, so the store is made for it.
    QString why;
    if (const std::shared_ptr<CloudStore> real = store(why))
        real->forgetSignIn();
}

bool ModuleCloudStore::connected() const
{
    const std::shared_ptr<CloudStore> real = made();
    return !real || real->connected();
}

void ModuleCloudStore::beginSync()
{
    if (const std::shared_ptr<CloudStore> real = made())
        real->beginSync();
}

QString ModuleCloudStore::signInFailure() const
{
    const std::shared_ptr<CloudStore> real = made();
    return real ? real->signInFailure() : QString();
}

QString ModuleCloudStore::serviceName() const
{
    QString why;
    const std::shared_ptr<CloudStore> real = store(why);
    return real ? real->serviceName() : QString();
}

} // namespace kfm
