#include "DropboxStore.h"

#include "CurlEasy.h"
#include "CurlHttp.h"
#include "DropboxListing.h"
#include "cloud/CloudContentHash.h"
#include "shell/DownloadSink.h"
#include "shell/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <optional>

namespace kfm {

namespace {

const char* const NoAppKey = "The deployment file names no application key for the store ([Cloud] AppKey).";
const char* const NotAccepted = "The store no longer accepts this program's sign-in (%1); connect again.";
const char* const Busy = "The store is busy; try again later.";
const char* const Refused = "The store refused the request (%1).";
const char* const Failed = "The store answered with an error (HTTP %1).";
const char* const Unreadable = "The store's answer could not be read.";
const char* const NoFolder = "The folder %1 cannot be made.";
const char* const NotWritable = "The file %1 cannot be written (%2).";
const char* const NoResult = "The store did not name the content hash of %1; the file was not saved.";
const char* const Mismatch = "The content of %1 did not match the store's content hash; the file was not saved.";
const char* const NoSize = "The store did not name the size of %1; the file was not fetched.";
const char* const TooLong = "The store sent more than the %1 bytes it listed for %2; the file was not saved.";
const char* const TooShort = "The store sent %1 of the %2 bytes it listed for %3; the file was not saved.";
const char* const SignInRefusedAgain =
    "The store no longer accepts the sign-in given during this sync either; sign in again later.";

// Renew a little before the store's expiry, so that a call never starts with a token about to lapse.
constexpr qint64 ExpiryMarginSeconds = 60;
// A store that keeps saying "more" with no end is not to be followed for ever.
constexpr int MaxPages = 100000;

bool Usable(const CloudTokens& tokens)
{
    return !tokens.accessToken.isEmpty() &&
           (!tokens.accessExpires.isValid() ||
            QDateTime::currentDateTimeUtc().addSecs(ExpiryMarginSeconds) < tokens.accessExpires);
}

QByteArray Endpoint(const QString& base, const char* path)
{
    QString url = base.trimmed();
    while (url.endsWith('/'))
        url.chop(1);
    return (url + QLatin1String(path)).toUtf8();
}

QString Summary(const HttpReply& reply)
{
    const QJsonObject json = QJsonDocument::fromJson(reply.body).object();
    QString summary = json.value("error_summary").toString();
    if (summary.isEmpty())
        summary = json.value("error").toObject().value(".tag").toString();
    return PlainWord(summary);
}

// The store's word that the access token is dead: lapsed, revoked or never known. Another 401
// (a missing scope, a suspended account) is not mended by a new token.
bool DeadToken(const HttpReply& reply)
{
    if (!reply.error.isEmpty() || reply.status != 401)
        return false;
    const QString summary = Summary(reply);
    return summary.startsWith(QLatin1String("expired_access_token")) ||
           summary.startsWith(QLatin1String("invalid_access_token"));
}

} // namespace

DropboxStore::DropboxStore(CloudConfig config, std::shared_ptr<CloudTokenStore> tokens,
                           std::function<bool(const QUrl&)> openBrowser)
    : m_config(std::move(config)), m_tokenStore(std::move(tokens)), m_auth(m_config, std::move(openBrowser))
{}

DropboxStore::~DropboxStore() = default;

QByteArray DropboxStore::HeaderJson(const QJsonObject& json)
{
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        // Outside strings JSON is ASCII already; inside them the escape means the same character.
        if (c.unicode() < 0x7f)
            ascii += char(c.unicode());
        else
            ascii += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return ascii;
}

Expected<> DropboxStore::connect(const Progress& progress)
{
    if (m_config.appKey.isEmpty())
        return Unexpected(QString(NoAppKey));
    if (progress.cancelled && progress.cancelled())
        return Unexpected(QString(CurlEasy::CancelledText));
    if (!m_signInFailure.isEmpty())
        return Unexpected(m_signInFailure);
    if (!m_loaded) {
        m_tokens = {};
        if (m_tokenStore && !m_tokenStore->load(m_tokens))
            m_tokens = {};
        m_loaded = true;
    }
    m_connected = Usable(m_tokens);
    if (m_connected)
        return {};
    if (const Expected<> renewed = renewOrSignIn(progress); !renewed)
        return Unexpected(clean(renewed.error()));
    m_connected = true;
    keep();
    return {};
}

void DropboxStore::beginSync()
{
    m_signedInThisSync = false;
    m_signInFailure.clear();
}

Expected<> DropboxStore::renewOrSignIn(const Progress& progress)
{
    const Expected<void, AuthFailure> renewed = renew(progress);
    if (renewed)
        return {};
    if (!renewed.error().refused)
        return Unexpected(renewed.error().reason);
    // The browser only when the store refuses every refresh token, and once a sync: a store that turns
    // down the sign-in just given would turn down the next one too, and a user who said no meant it.
    if (m_signedInThisSync) {
        m_signInFailure = SignInRefusedAgain;
        return Unexpected(m_signInFailure);
    }
    m_signedInThisSync = true;
    Expected<CloudTokens> signedIn = m_auth.signIn(progress.cancelled, progress.signInAwaited);
    if (!signedIn) {
        m_signInFailure = clean(signedIn.error());
        return Unexpected(m_signInFailure);
    }
    replaceTokens(*signedIn);
    return {};
}

Expected<void, AuthFailure> DropboxStore::renew(const Progress& progress)
{
    // The stored refresh token first, then one the deployment file gives.
    QStringList refreshTokens{m_tokens.refreshToken};
    if (m_config.refreshToken != m_tokens.refreshToken)
        refreshTokens << m_config.refreshToken;
    refreshTokens.removeAll(QString());
    AuthFailure lastRefusal{{}, true}; // none to offer: as good as refused
    for (const QString& refreshToken : std::as_const(refreshTokens)) {
        Expected<CloudTokens, AuthFailure> renewed = m_auth.refresh(refreshToken, progress.cancelled);
        if (renewed) {
            replaceTokens(*renewed);
            m_connected = true;
            keep();
            return {};
        }
        // The store was not reached: the refresh token may still be good, so it stays.
        if (!renewed.error().refused)
            return Unexpected(std::move(renewed).error());
        lastRefusal = std::move(renewed).error();
        if (refreshToken == m_tokens.refreshToken) {
            // Refused for good: a later run must not offer it again.
            retire(m_tokens.refreshToken);
            m_tokens.refreshToken.clear();
            keep();
        }
    }
    return Unexpected(lastRefusal);
}

Expected<> DropboxStore::store()
{
    if (!m_tokenStore)
        return {};
    if (const QString why = clean(m_tokenStore->save(m_tokens)); !why.isEmpty())
        return Unexpected(why);
    return {};
}

void DropboxStore::forgetSignIn()
{
    m_curl.reset();
    retire(m_tokens.accessToken);
    retire(m_tokens.refreshToken);
    m_tokens = {};
    m_connected = false;
    m_loaded = true; // what is stored is forgotten too, not read back at the next connect
    keep();
}

Expected<> DropboxStore::saveTokens()
{
    if (m_tokens.accessToken.isEmpty() && m_tokens.refreshToken.isEmpty())
        return {};
    return store();
}

void DropboxStore::disconnect()
{
    m_curl.reset(); // closes the connections
    m_connected = false;
    m_loaded = false; // the next connect reads the stored tokens again: another run may have renewed them
    m_tokens = {};
}

void DropboxStore::replaceTokens(const CloudTokens& tokens)
{
    retire(m_tokens.accessToken);
    retire(m_tokens.refreshToken);
    m_tokens = tokens;
}

void DropboxStore::retire(const QString& token)
{
    // A replaced token may still come back in a server's answer; it stays a secret for this run.
    if (!token.isEmpty() && !m_retired.contains(token))
        m_retired << token;
}

QString DropboxStore::clean(const QString& text) const
{
    QStringList secrets = m_auth.secrets();
    secrets << m_tokens.accessToken << m_tokens.refreshToken << m_config.refreshToken << m_config.appKey << m_retired;
    return WithoutSecrets(text, secrets);
}

HttpReply DropboxStore::authorised(HttpCall call, const Progress& progress)
{
    call.cancelled = progress.cancelled;
    call.caFile = m_config.caFile;
    const QList<QByteArray> headers = call.headers;
    for (int attempt = 0;; ++attempt) {
        call.headers = headers;
        call.headers << "Authorization: Bearer " + m_tokens.accessToken.toUtf8();
        if (!m_curl)
            m_curl = std::make_unique<CurlEasy>();
        HttpReply reply = PerformHttp(*m_curl, call);
        if (attempt > 0 || !DeadToken(reply))
            return reply;
        // A token the store no longer takes is never offered again, by this run or a later one.
        dropAccessToken();
        if (const Expected<void, AuthFailure> renewed = renew(progress); !renewed || m_tokens.accessToken.isEmpty()) {
            if (renewed || renewed.error().refused || renewed.error().reason.isEmpty())
                reply.error = QString(NotAccepted).arg(Summary(reply));
            else
                reply.error = renewed.error().reason;
            return reply;
        }
    }
}

void DropboxStore::dropAccessToken()
{
    m_connected = false;
    retire(m_tokens.accessToken);
    m_tokens.accessToken.clear();
    m_tokens.accessExpires = {};
    keep();
}

QString DropboxStore::apiError(const HttpReply& reply)
{
    if (!reply.error.isEmpty())
        return reply.error;
    const QString summary = Summary(reply);
    if (reply.status == 401) {
        // Renewed from the refresh token at the next connect, or signed in anew if that fails too.
        if (!m_tokens.accessToken.isEmpty())
            dropAccessToken();
        return QString(NotAccepted).arg(summary.isEmpty() ? QStringLiteral("HTTP 401") : summary);
    }
    if (reply.status == 429)
        return Busy;
    if (reply.status == 409 && !summary.isEmpty())
        return QString(Refused).arg(summary);
    return QString(Failed).arg(reply.status);
}

Expected<QList<CloudItem>> DropboxStore::list(const Progress& progress)
{
    if (!m_connected)
        if (Expected<> connected = connect(progress); !connected)
            return Unexpected(std::move(connected).error());
    DropboxListing listing;
    HttpCall call;
    call.url = Endpoint(m_config.apiBase, "/2/files/list_folder");
    call.headers = {"Content-Type: application/json"};
    call.body = QJsonDocument(QJsonObject{{"path", ""}, {"recursive", true}}).toJson(QJsonDocument::Compact);
    for (int page = 0; page < MaxPages; ++page) {
        const HttpReply reply = authorised(call, progress);
        if (!reply.ok())
            return Unexpected(clean(apiError(reply)));
        QString cursor;
        if (const QString error = listing.addPage(reply.body, cursor); !error.isEmpty())
            return Unexpected(error);
        if (progress.progress)
            progress.progress(listing.entryCount(), 0);
        if (cursor.isEmpty())
            return listing.tree();
        call.url = Endpoint(m_config.apiBase, "/2/files/list_folder/continue");
        call.body = QJsonDocument(QJsonObject{{"cursor", cursor}}).toJson(QJsonDocument::Compact);
    }
    return Unexpected(QString(Unreadable));
}

Expected<std::unique_ptr<StagedFile>> DropboxStore::fetch(const CloudItem& item, const QString& targetFile,
                                                          const Progress& progress)
{
    if (!m_connected)
        if (Expected<> connected = connect(progress); !connected)
            return Unexpected(std::move(connected).error());
    if (item.size < 0)
        return Unexpected(QString(NoSize).arg(item.path));
    const QString shown = QDir::toNativeSeparators(targetFile);
    // The bytes go to a temporary file beside the target, which takes the target's name only when its
    // caller gives it; dropped unnamed, it is removed. Its folder is made when the file cannot be opened
    // without it.
    auto file = std::make_unique<StagedFile>(targetFile);
    if (!OpenForWhole(*file)) {
        const QString folder = QFileInfo(targetFile).absolutePath();
        if (QFileInfo(folder).isDir())
            return Unexpected(QString(NotWritable).arg(shown, file->errorString()));
        if (!QDir().mkpath(folder))
            return Unexpected(QString(NoFolder).arg(QDir::toNativeSeparators(folder)));
        file = std::make_unique<StagedFile>(targetFile);
        if (!OpenForWhole(*file))
            return Unexpected(QString(NotWritable).arg(shown, file->errorString()));
    }
    CloudContentHash hash;
    DownloadSink sink(*file, item.size, [&hash](QByteArrayView block) { hash.addData(block); });
    std::optional<DownloadRefusal> refusal;

    HttpCall call;
    call.url = Endpoint(m_config.contentBase, "/2/files/download");
    // No body: curl's default form type would be refused by the store.
    call.headers = {"Dropbox-API-Arg: " + HeaderJson({{"path", item.path}}), "Content-Type:"};
    call.sink = [&](QByteArrayView data) {
        if (auto taken = sink.add(data); !taken) {
            refusal = std::move(taken).error();
            return false;
        }
        if (progress.progress)
            progress.progress(sink.received(), item.size);
        return true;
    };
    const HttpReply reply = authorised(call, progress);
    if (!reply.ok()) {
        if (refusal && refusal->tooLong)
            return Unexpected(QString(TooLong).arg(item.size).arg(item.path));
        if (reply.sinkRefused)
            return Unexpected(QString(NotWritable).arg(shown, refusal ? refusal->reason : QString()));
        return Unexpected(clean(apiError(reply)));
    }
    if (sink.received() != item.size)
        return Unexpected(QString(TooShort).arg(sink.received()).arg(item.size).arg(item.path));
    if (const Expected<> finished = sink.finish(); !finished)
        return Unexpected(QString(NotWritable).arg(shown, finished.error()));
    const QString got = QString::fromLatin1(hash.hexResult());
    const QJsonObject result = QJsonDocument::fromJson(reply.headers.value("dropbox-api-result")).object();
    const QString stated = result.value("content_hash").toString();
    if (stated.isEmpty())
        return Unexpected(QString(NoResult).arg(item.path));
    if (got.compare(stated, Qt::CaseInsensitive) != 0 ||
        (!item.contentHash.isEmpty() && got.compare(item.contentHash, Qt::CaseInsensitive) != 0))
        return Unexpected(QString(Mismatch).arg(item.path));
    return file;
}

} // namespace kfm
