#pragma once

#include "cloud/CloudConfig.h"
#include "cloud/CloudTokens.h"
#include "shell/Expected.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kfm {

// A PKCE pair: the verifier stays in the program, the challenge (its SHA-256, base64url) goes to the
// browser, so a stolen authorisation code is useless without this run's verifier.
struct PkcePair
{
    QByteArray verifier;
    QByteArray challenge;

    static PkcePair make();
    static QByteArray challengeOf(const QByteArray& verifier);
};

// `bytes` from the system's random source, base64url without padding.
QByteArray RandomUrlSafe(int bytes);

// Why the store gave no tokens. `refused`: it turned the code or refresh token down (revoked, unknown),
// which asking again will not mend; otherwise it could not be asked or did not answer as it should.
struct AuthFailure
{
    QString reason;
    bool refused = false;
};

// The store's OAuth 2 calls: the authorisation code flow with PKCE in the system browser, returning
// to a listener on 127.0.0.1, and the renewal of the access token from the refresh token. No
// application secret: the program is a public client.
class DropboxAuth final
{
public:
    DropboxAuth(const CloudConfig& config, std::function<bool(const QUrl&)> openBrowser)
        : m_config(config), m_openBrowser(std::move(openBrowser))
    {}

    void setSignInSeconds(int seconds) { m_signInSeconds = seconds; }

    // New tokens through the browser, or why not. `awaited` (may be empty) learns the address the user is
    // to sign in at, and when the wait for the browser ended.
    Expected<CloudTokens> signIn(const std::function<bool()>& cancelled,
                                 const std::function<void(const QUrl& address, int seconds)>& awaited = {});
    // A new access token from `refreshToken`, which the tokens keep unless the store gives another.
    Expected<CloudTokens, AuthFailure> refresh(const QString& refreshToken, const std::function<bool()>& cancelled);

    // What of the last sign-in must never be shown: the verifier, the code and the state.
    QStringList secrets() const { return m_secrets; }

private:
    // `tokens` as the store's answer to `form` renews them.
    Expected<CloudTokens, AuthFailure> exchange(const QList<std::pair<QByteArray, QByteArray>>& form,
                                                CloudTokens tokens, const std::function<bool()>& cancelled);

    CloudConfig m_config;
    std::function<bool(const QUrl&)> m_openBrowser;
    int m_signInSeconds = 300;
    QStringList m_secrets;
};

} // namespace kfm
