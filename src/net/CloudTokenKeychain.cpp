/*
 * Both stores answer save with an empty string on success and a sentence otherwise. The combined
 * store tries the secret store first and falls back to the user-only file.
 */
#include "CloudTokenKeychain.h"

namespace kfm {

const char* const CloudTokenKeychain::Service = "KelvorFirmwareManager";

QString CloudTokenKeychain::save(const CloudTokens& tokens)
{
    return write(tokens) == Outcome::Done ? QString() : m_lastError;
}

bool CloudTokenKeychainOrFile::load(CloudTokens& tokens)
{
    if (m_keychainAvailable) {
        switch (m_keychain.read(tokens)) {
        case CloudTokenKeychain::Outcome::Done:
            m_inKeychain = true;
            return true;
        // Unlike NotFound, Unavailable stops later calls from waiting on the secret store.
        case CloudTokenKeychain::Outcome::Unavailable:
            m_keychainAvailable = false;
            break;
        case CloudTokenKeychain::Outcome::NotFound:
            break; // perhaps a run without a secret service left them in the file
        }
    }
    m_inKeychain = false;
    return m_file.load(tokens);
}

QString CloudTokenKeychainOrFile::save(const CloudTokens& tokens)
{
    if (m_keychainAvailable) {
        if (m_keychain.write(tokens) == CloudTokenKeychain::Outcome::Done) {
            m_inKeychain = true;
            m_file.remove();
            return {};
        }
        // A failed write ends keychain use for this object, and the tokens go to the file instead.
        m_keychainAvailable = false;
    }
    m_inKeychain = false;
    return m_file.save(tokens);
}

} // namespace kfm
