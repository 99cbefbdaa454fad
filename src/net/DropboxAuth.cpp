/*
 * Signs in to the store with OAuth 2 and PKCE, and renews access tokens. signIn opens a loopback
 * listener, builds the authorise address from a fresh PKCE pair and a random state, waits for the
 * browser to bring back a code, then hands the code and the verifier to exchange. refresh sends a
 * refresh token through the same exchange. exchange posts a form to the token address, reads the
 * access token, its expiry and any new refresh token, and flags HTTP 400 and 401 as refused.
 * m_secrets keeps the last sign-in's verifier, state and code so that callers can keep them out of
 * shown text.
 */
#include "DropboxAuth.h"

#include "CurlHttp.h"
#include "OAuthLoopback.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace kfm {

namespace {

const char* const NoBrowser = "The browser could not be opened for the sign-in.";
const char* const Refused = "The store refused the sign-in (%1).";
const char* const Failed = "The store's sign-in service answered with an error (HTTP %1).";
const char* const NoToken = "The store's sign-in service gave no access token.";

// Padding is left out, so each value is plain letters, digits, '-' and '_'.
constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QByteArray RandomUrlSafe(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    // The text is 4 characters for every 3 bytes: the 24-byte state gives 32 characters.
    return random.toBase64(Base64Url);
}

PkcePair PkcePair::make()
{
    // 48 random bytes give a 64-character verifier, inside the 43 to 128 the standard allows.
    PkcePair pair;
    pair.verifier = RandomUrlSafe(48);
    pair.challenge = challengeOf(pair.verifier);
    return pair;
}

QByteArray PkcePair::challengeOf(const QByteArray& verifier)
{
    // A 32-byte SHA-256 digest gives a 43-character challenge, sent with the "S256" method below.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(Base64Url);
}

Expected<CloudTokens> DropboxAuth::signIn(const std::function<bool()>& cancelled,
                                          const std::function<void(const QUrl& address, int seconds)>& awaited)
{
    OAuthLoopback loopback;
    // A failed listen ends the sign-in before any secret is made.
    if (const QString error = loopback.listen(m_config.redirectPort); !error.isEmpty())
        return Unexpected(error);
    const PkcePair pkce = PkcePair::make();
    const QByteArray state = RandomUrlSafe(24);
    // Replaces the secrets of any earlier sign-in; the code joins them once the browser brings it
    // back.
    m_secrets = {QString::fromLatin1(pkce.verifier), QString::fromLatin1(state)};

    QUrl url(m_config.authorizeUrl);
    QUrlQuery query(url);
    query.addQueryItem("client_id", QUrl::toPercentEncoding(m_config.appKey));
    query.addQueryItem("response_type", "code");
    query.addQueryItem("code_challenge", pkce.challenge);
    query.addQueryItem("code_challenge_method", "S256");
    query.addQueryItem("token_access_type", "offline");
    query.addQueryItem("redirect_uri", QUrl::toPercentEncoding(loopback.redirectUri()));
    query.addQueryItem("state", state);
    url.setQuery(query);
    // Where the address is shown, the user can open it by hand when no browser came up.
    if ((!m_openBrowser || !m_openBrowser(url)) && !awaited)
        return Unexpected(QString(NoBrowser));

    OAuthLoopback::Answer answer;
    // The deadline starts before `awaited` runs, so the time spent in that callback counts against
    // the wait; the 300-second default gives 300000 ms.
    const QDeadlineTimer deadline(qint64(m_signInSeconds) * 1000);
    if (awaited)
        awaited(url, m_signInSeconds);
    const QString waited = loopback.wait(QString::fromLatin1(state), answer, deadline, cancelled);
    // Tells `awaited` that the wait is over, whether a code came, time ran out or the user
    // cancelled.
    if (awaited)
        awaited({}, 0);
    if (!waited.isEmpty())
        return Unexpected(waited);
    m_secrets << answer.code;
    // The tokens start empty, so the refresh token can only come from the store's answer.
    Expected<CloudTokens, AuthFailure> exchanged = exchange({{"code", answer.code.toUtf8()},
                                                             {"grant_type", "authorization_code"},
                                                             {"client_id", m_config.appKey.toUtf8()},
                                                             {"redirect_uri", loopback.redirectUri().toUtf8()},
                                                             {"code_verifier", pkce.verifier}},
                                                            {}, cancelled);
    if (!exchanged)
        return Unexpected(std::move(exchanged).error().reason);
    return std::move(exchanged).value();
}

Expected<CloudTokens, AuthFailure> DropboxAuth::refresh(const QString& refreshToken,
                                                        const std::function<bool()>& cancelled)
{
    // The starting tokens carry the refresh token, so it is kept when the answer brings no new
    // one.
    return exchange({{"grant_type", "refresh_token"},
                     {"refresh_token", refreshToken.toUtf8()},
                     {"client_id", m_config.appKey.toUtf8()}},
                    CloudTokens{{}, {}, refreshToken}, cancelled);
}

Expected<CloudTokens, AuthFailure> DropboxAuth::exchange(const QList<std::pair<QByteArray, QByteArray>>& form,
                                                         CloudTokens tokens, const std::function<bool()>& cancelled)
{
    HttpCall call;
    call.url = m_config.tokenUrl.toUtf8();
    call.body = FormEncode(form);
    call.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"};
    call.cancelled = cancelled;
    call.caFile = m_config.caFile;
    // The call runs on a handle of its own and is a POST, since HttpCall posts by default.
    const HttpReply reply = PerformHttp(call);
    if (!reply.error.isEmpty())
        return Unexpected(AuthFailure{reply.error});
    const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
    if (reply.status == 400 || reply.status == 401) {
        // An answer with {"error":"invalid_grant"} gives "The store refused the sign-in
        // (invalid_grant)."; with no such field, the status number is shown.
        const QString code = PlainWord(json.value("error").toString());
        return Unexpected(
            AuthFailure{QString(Refused).arg(code.isEmpty() ? QString::number(reply.status) : code), true});
    }
    if (!reply.ok())
        return Unexpected(AuthFailure{QString(Failed).arg(reply.status)});
    const QString access = json.value("access_token").toString();
    if (access.isEmpty())
        return Unexpected(AuthFailure{QString(NoToken)});
    tokens.accessToken = access;
    const qint64 lifetime = json.value("expires_in").toInteger();
    // An "expires_in" of 14400 gives an expiry four hours from now in UTC; a missing or zero value
    // leaves the time invalid.
    tokens.accessExpires = lifetime > 0 ? QDateTime::currentDateTimeUtc().addSecs(lifetime) : QDateTime();
    // A renewal keeps the refresh token it was given; only the first exchange brings one.
    if (const QString refreshToken = json.value("refresh_token").toString(); !refreshToken.isEmpty())
        tokens.refreshToken = refreshToken;
    return tokens;
}

} // namespace kfm
