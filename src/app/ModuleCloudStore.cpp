/*
 * Forwards each CloudStore call to a store that the network module makes on first need. store()
 * makes that store under the mutex and keeps it; made() only reads what is kept. So the calls that
 * must not start the module (saving tokens, disconnect, the state queries) see null until connect,
 * list, fetch, forgetSignIn or serviceName has made the store, and they answer as if nothing had
 * happened.
 */
#include "ModuleCloudStore.h"

#include "shell/FileWrite.h"

namespace kfm {

ModuleCloudStore::ModuleCloudStore(std::shared_ptr<NetworkModule> module, CloudConfig config,
                                   NetServices::BrowserOpener openBrowser)
    : m_module(std::move(module)), m_config(std::move(config)), m_openBrowser(std::move(openBrowser))
{}

Expected<std::shared_ptr<CloudStore>> ModuleCloudStore::store() const
{
    // The lock is held across services(), which may load the library, so two first callers make
    // only one store; the second waits for the first.
    const std::lock_guard lock(m_mutex);
    if (!m_store) {
        const NetServices* services = m_module->services();
        // A failure keeps nothing here; each later call asks the module again and gets the failure
        // the module remembers.
        if (!services)
            return Unexpected(m_module->why());
        m_store = services->cloudStore(m_config, m_openBrowser);
    }
    // The shared pointer goes out as a copy, so a caller keeps the store alive after the lock is
    // released.
    return m_store;
}

std::shared_ptr<CloudStore> ModuleCloudStore::made() const
{
    const std::lock_guard lock(m_mutex);
    return m_store;
}

Expected<> ModuleCloudStore::connect(const Progress& progress)
{
    const Expected<std::shared_ptr<CloudStore>> real = store();
    if (!real)
        return Unexpected(real.error());
    return (*real)->connect(progress);
}

Expected<QList<CloudItem>> ModuleCloudStore::list(const Progress& progress)
{
    const Expected<std::shared_ptr<CloudStore>> real = store();
    if (!real)
        return Unexpected(real.error());
    return (*real)->list(progress);
}

Expected<std::unique_ptr<StagedFile>> ModuleCloudStore::fetch(const CloudItem& item, const QString& targetFile,
                                                              const Progress& progress)
{
    const Expected<std::shared_ptr<CloudStore>> real = store();
    if (!real)
        return Unexpected(real.error());
    return (*real)->fetch(item, targetFile, progress);
}

Expected<> ModuleCloudStore::saveTokens()
{
    const std::shared_ptr<CloudStore> real = made();
    // Success with nothing saved.
    if (!real)
        return {};
    return real->saveTokens();
}

void ModuleCloudStore::disconnect()
{
    if (const std::shared_ptr<CloudStore> real = made())
        real->disconnect();
}

void ModuleCloudStore::forgetSignIn()
{
    // The stored sign-in is forgotten where it is kept, so the store is made for it; without the module
    // there is none to forget.
    if (const Expected<std::shared_ptr<CloudStore>> real = store())
        (*real)->forgetSignIn();
}

bool ModuleCloudStore::connected() const
{
    const std::shared_ptr<CloudStore> real = made();
    // Before the store exists this answers true; after that it is the store's own answer.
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
    const Expected<std::shared_ptr<CloudStore>> real = store();
    // Asking for the name makes the store and so may load the module; the name is empty when the
    // module cannot load.
    return real ? (*real)->serviceName() : QString();
}

} // namespace kfm
