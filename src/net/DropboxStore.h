#pragma once

#include "DropboxAuth.h"
#include "cloud/CloudConfig.h"
#include "cloud/CloudStore.h"
#include "cloud/CloudTokens.h"

#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace kfm {

class CurlEasy;
struct HttpCall;
struct HttpReply;

// The firmware store on the Dropbox HTTP API v2: the app folder listed recursively and files
// downloaded whole and verified, signed in by OAuth 2 with PKCE. `openBrowser` shows the sign-in
// address to the user (the desktop's URL opener, a printed line, or a test acting as the browser).
// Every call blocks its thread; one thread at a time.
class DropboxStore final : public CloudStore
{
public:
    DropboxStore(CloudConfig config, std::shared_ptr<CloudTokenStore> tokens,
                 std::function<bool(const QUrl&)> openBrowser);
    ~DropboxStore() override;

    // How long the sign-in in the browser may take; five minutes unless set.
    void setSignInSeconds(int seconds) { m_auth.setSignInSeconds(seconds); }
    bool connected() const override { return m_connected; }
    void beginSync() override;
    QString signInFailure() const override { return m_signInFailure; }

    Expected<> connect(const Progress& progress) override;
    // Progress reports the entries listed so far, with a total of 0 (unknown).
    Expected<QList<CloudItem>> list(const Progress& progress) override;
    Expected<std::unique_ptr<StagedFile>> fetch(const CloudItem& item, const QString& targetFile,
                                                const Progress& progress) override;
    Expected<> saveTokens() override;
    void disconnect() override;
    void forgetSignIn() override;
    QString serviceName() const override { return QStringLiteral("Dropbox"); }

    // `json` as one line of ASCII, every other character escaped as \uXXXX, as an HTTP header needs it.
    static QByteArray HeaderJson(const QJsonObject& json);

private:
    // One API call with the access token; a token the store calls expired or invalid is dropped, a new
    // one fetched with the refresh token, once, and the call repeated.
    HttpReply authorised(HttpCall call, const Progress& progress);
    Expected<> renewOrSignIn(const Progress& progress);
    // A new access token from a refresh token, without the browser. Refused when the store turned every
    // refresh token down (each is then forgotten) or there was none, not when it could not be reached.
    Expected<void, AuthFailure> renew(const Progress& progress);
    void dropAccessToken();
    Expected<> store();
    // store() on the way: tokens that could not be kept still serve this run, and saveTokens() tries
    // again and says why not.
    void keep() { std::ignore = store(); }
    QString apiError(const HttpReply& reply);
    QString clean(const QString& text) const;
    void replaceTokens(const CloudTokens& tokens);
    void retire(const QString& token);

    CloudConfig m_config;
    std::shared_ptr<CloudTokenStore> m_tokenStore;
    DropboxAuth m_auth;
    CloudTokens m_tokens;
    QStringList m_retired; // tokens replaced during this run
    bool m_signedInThisSync = false;
    QString m_signInFailure;
    bool m_loaded = false;
    bool m_connected = false;
    // The API calls of a run share one handle, and so one connection per server, until disconnect().
    std::unique_ptr<CurlEasy> m_curl;
};

} // namespace kfm
