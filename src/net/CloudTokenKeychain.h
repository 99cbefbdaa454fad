#pragma once

#include "CloudTokenFile.h"
#include "cloud/CloudConfig.h"
#include "cloud/CloudTokens.h"

#include <memory>

namespace kfm {

// The store's tokens in the system's secret store through QtKeychain (service
// "KelvorFirmwareManager", entry `entry`: CloudConfig's, the program's own unless a test names its
// own). QtKeychain works asynchronously; each call here waits for it in a local event loop, bounded by
// `timeoutMs`, on the calling thread. On Windows the store is the user's credential store, whose
// calls answer at once.
class CloudTokenKeychain final : public CloudTokenStore
{
public:
    enum class Outcome { Done, NotFound, Unavailable };

    explicit CloudTokenKeychain(QString entry, int timeoutMs = 10000)
        : m_entry(std::move(entry)), m_timeoutMs(timeoutMs)
    {}

    static const char* const Service;
    const QString& entry() const { return m_entry; }

    bool load(CloudTokens& tokens) override { return read(tokens) == Outcome::Done; }
    QString save(const CloudTokens& tokens) override;

    Outcome read(CloudTokens& tokens);
    Outcome write(const CloudTokens& tokens);
    // Why the last call did not succeed, as a plain sentence; empty after success.
    QString lastError() const { return m_lastError; }

private:
    QString m_entry;
    int m_timeoutMs;
    QString m_lastError;
};

// The secret store first; the user-only file where none answers (as on a machine without a desktop
// session). Once the secret store has not answered, this object no longer waits for it.
class CloudTokenKeychainOrFile final : public CloudTokenStore
{
public:
    explicit CloudTokenKeychainOrFile(const CloudConfig& config, int keychainTimeoutMs = 10000)
        : m_keychain(config.tokenEntry, keychainTimeoutMs), m_file(config.tokenFile)
    {}

    bool load(CloudTokens& tokens) override;
    QString save(const CloudTokens& tokens) override;
    // Where the tokens went last: true for the secret store.
    bool inKeychain() const { return m_inKeychain; }

private:
    CloudTokenKeychain m_keychain;
    CloudTokenFile m_file;
    bool m_keychainAvailable = true;
    bool m_inKeychain = false;
};

} // namespace kfm
