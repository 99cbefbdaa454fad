#include "FtpUpdateTransport.h"

#include "CurlEasy.h"
#include "LineDialogue.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace kfm {

namespace {

const char* const NoCurl = "The transfer could not be prepared (libcurl did not start).";
const char* const InvalidAddress = "The server address is not valid.";

// A host name that would change the URL around it (a path, a login, a query) is no host name.
bool PlainHost(const UpdateServer& server)
{
    const QString host = server.host.trimmed();
    return !host.isEmpty() && !host.contains(QRegularExpression(QStringLiteral("[/@?#\\\\\\s]")));
}

QString HostForUrl(const UpdateServer& server)
{
    QString host = server.host.trimmed();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']'; // an IPv6 address
    return host;
}

// The URL of a file in the server's update folder, each part percent-encoded, so a name can never
// add a command or a folder of its own.
QByteArray FileUrl(const UpdateServer& server, const QString& fileName)
{
    QByteArray url = "ftp://" + HostForUrl(server).toUtf8() + ':' + QByteArray::number(server.port);
    for (const QString& part : server.folder.split('/', Qt::SkipEmptyParts))
        url += '/' + QUrl::toPercentEncoding(part);
    return url + '/' + QUrl::toPercentEncoding(fileName);
}

// FTP verbs are one to four letters; curl sends no other lines.
bool IsFtpCommand(const QByteArray& verb)
{
    return verb.size() <= 4 && std::all_of(verb.begin(), verb.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// One transfer: the curl handle and what the server's replies have shown so far.
class FtpSession final
{
public:
    FtpSession(const UpdateServer& server, const UpdateTransport::Events& events)
        : m_server(server), m_events(events),
          m_dialogue({.isCommand = IsFtpCommand, .encryptCommand = "AUTH", .encryptedCode = "234"}, {server.password},
                     {server.userName})
    {
        m_dialogue.status = m_events.status;
        m_dialogue.commandSent = [this](const QByteArray& verb) { noticeBeforeLogin(verb); };
    }

    Expected<> fetch(const QString& fileName, const UpdateTransport::Sink& sink)
    {
        if (m_events.cancelled && m_events.cancelled())
            return Unexpected(QString(CurlEasy::CancelledText));
        if (!m_curl.valid())
            return Unexpected(QString(NoCurl));
        if (!PlainHost(m_server))
            return Unexpected(QString::fromLatin1(InvalidAddress));
        if (const QString error = m_curl.addCaFile(m_server.caFile); !error.isEmpty())
            return Unexpected(clean(error));
        m_fileName = fileName;
        m_sink = &sink;
        setOptions(fileName);
        if (const CURLcode code = m_curl.perform(); code != CURLE_OK)
            return Unexpected(clean(failure(code)));
        return {};
    }

private:
    QString clean(const QString& text) const { return m_dialogue.clean(text); }

    void setOptions(const QString& fileName)
    {
        m_curl.set(CURLOPT_URL, FileUrl(m_server, fileName).constData());
        m_curl.set(CURLOPT_PROTOCOLS_STR, "ftp");
        m_curl.set(CURLOPT_PROXY, ""); // the deployment file names the server; no proxy from the environment
        // The login goes through its own options: a URL may end up in a log, these never do.
        if (!m_server.userName.isEmpty()) {
            m_curl.set(CURLOPT_USERNAME, m_server.userName.toUtf8().constData());
            m_curl.set(CURLOPT_PASSWORD, m_server.password.toUtf8().constData());
        }
        long useSsl = CURLUSESSL_ALL;
        if (m_server.encryption == UpdateEncryption::IfOffered)
            useSsl = CURLUSESSL_TRY;
        else if (m_server.encryption == UpdateEncryption::None)
            useSsl = CURLUSESSL_NONE;
        m_curl.set(CURLOPT_USE_SSL, useSsl);
        m_curl.set(CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        m_curl.set(CURLOPT_FTP_USE_EPSV, 1L); // passive: EPSV, then PASV
        m_curl.set(CURLOPT_TRANSFERTEXT, 0L); // binary: the signature covers the exact bytes
        m_curl.setTimeouts(m_server.connectTimeoutSeconds, m_server.stallTimeoutSeconds);
        m_curl.setCancelled(m_events.cancelled);
        m_curl.set(CURLOPT_WRITEFUNCTION, &FtpSession::onData);
        m_curl.set(CURLOPT_WRITEDATA, this);
        // One connection per transfer: the QUIT goes out within perform(), while the callbacks still live.
        m_curl.set(CURLOPT_FORBID_REUSE, 1L);
        m_dialogue.listen(m_curl);
    }

    static size_t onData(char* data, size_t size, size_t count, void* self)
    {
        auto* session = static_cast<FtpSession*>(self);
        const size_t bytes = size * count;
        return (*session->m_sink)(data, qsizetype(bytes)) ? bytes : 0;
    }

    // The warning goes out before the login it is about.
    void noticeBeforeLogin(const QByteArray& verb)
    {
        if (verb != "USER" || m_noticeGiven || m_server.encryption == UpdateEncryption::Required)
            return;
        m_noticeGiven = true;
        if (m_server.encryption == UpdateEncryption::None)
            m_dialogue.show(CurlFtpUpdateTransport::EncryptionOffNotice);
        else if (!m_dialogue.encrypted())
            m_dialogue.show(CurlFtpUpdateTransport::NotEncryptedNotice);
    }

    QString failure(CURLcode code) const
    {
        const auto withReply = [this](const QString& sentence) {
            const QString& refusal = m_dialogue.refusal();
            return refusal.isEmpty() ? sentence + '.' : QString("%1 (%2).").arg(sentence, refusal);
        };
        switch (code) {
        case CURLE_LOGIN_DENIED:
            return withReply(QStringLiteral("The server refused the account or the password"));
        case CURLE_USE_SSL_FAILED:
            return withReply(QStringLiteral("The server offers no encrypted connection, and the settings require one"));
        case CURLE_REMOTE_ACCESS_DENIED:
            if (m_dialogue.refusedCommand() == "CWD")
                return withReply(QStringLiteral("The folder %1 is not on the server").arg(m_server.folder));
            return withReply(QStringLiteral("The server refused access"));
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
            return withReply(QStringLiteral("The file %1 is not on the server").arg(m_fileName));
        default:
            return m_curl.errorText(code);
        }
    }

    const UpdateServer& m_server;
    const UpdateTransport::Events& m_events;
    LineDialogue m_dialogue;
    const UpdateTransport::Sink* m_sink = nullptr;
    QString m_fileName;
    CurlEasy m_curl;
    bool m_noticeGiven = false;
};

} // namespace

Expected<> CurlFtpUpdateTransport::reachable(const UpdateServer& server)
{
    if (!PlainHost(server))
        return Unexpected(QString::fromLatin1(InvalidAddress));
    CurlEasy curl;
    if (!curl.valid())
        return Unexpected(QString::fromLatin1(NoCurl));
    // A connect-only transfer on the http scheme opens the TCP connection and sends nothing over it:
    // the plain "does the host answer" test, without a login.
    const QByteArray url = "http://" + HostForUrl(server).toUtf8() + ':' + QByteArray::number(server.port) + '/';
    curl.set(CURLOPT_URL, url.constData());
    curl.set(CURLOPT_PROTOCOLS_STR, "http");
    curl.set(CURLOPT_PROXY, "");
    curl.set(CURLOPT_CONNECT_ONLY, 1L);
    curl.set(CURLOPT_CONNECTTIMEOUT, long(std::max(1, server.probeTimeoutSeconds)));
    curl.set(CURLOPT_TIMEOUT, long(std::max(1, server.probeTimeoutSeconds)));
    if (const CURLcode code = curl.perform(); code != CURLE_OK)
        return Unexpected(curl.errorText(code));
    return {};
}

Expected<> CurlFtpUpdateTransport::fetch(const UpdateServer& server, const QString& fileName, const Sink& sink,
                                         const Events& events)
{
    return FtpSession(server, events).fetch(fileName, sink);
}

} // namespace kfm
