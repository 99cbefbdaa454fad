#pragma once

#include "PeerProcess.h"
#include "cloud/CloudConfig.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QStringList>

#ifndef KFM_CLOUD_PEER
#error "KFM_CLOUD_PEER must name tests/peers/cloud_peer.py: call kfm_use_cloud_peer() from tests/peers/CloudPeer.cmake"
#endif

namespace kfm::test {

// The cloud store's HTTP API (tests/peers/cloud_peer.py) on 127.0.0.1, on a port the system picks,
// serving a folder tree for one test: sign-in with PKCE, token renewal, paged listing, download. It is
// killed when this object goes, and ends by itself when the test process dies or after `lifetime`.
//
//     CloudPeer peer({.root = dir.path()});
//     QVERIFY2(peer.started(), qPrintable(peer.error()));
//     DropboxStore store(peer.config(), tokens, browser);
//     ...
//     QCOMPARE(peer.count("/oauth2/authorize"), 0);
//
// Paths in the switches are the store's (path_display, "/Kelvor140_mf/app.kfwf"), in any case.
class CloudPeer final
{
public:
    struct Options
    {
        QString root{};                 // the folder served as the app folder
        QString appKey = DefaultAppKey; // the client_id the sign-in expects
        int pageSize = 0;               // entries per listing page; 0: the peer's 500
        int tokenLifetime = 0;          // seconds an access token lives; 0: four hours
        QStringList refreshTokens{};    // accepted from the start (a deployment file's RefreshToken)
        QStringList accessTokens{};     // valid from the start
        QStringList expiredTokens{};    // answered 401 expired_access_token
        QString timesFile{};            // JSON {path: server_modified}; else each file's mtime
        QStringList corrupt{};          // downloads whose bytes are altered (content != hash)
        QStringList drop{};             // downloads that break off halfway
        bool deny = false;              // the sign-in answers access_denied
        bool wrongState = false;        // the sign-in returns another state than it was given
        bool parentsLast = false;       // a folder is listed after its items
        int lifetime = 120;             // seconds until the peer ends by itself
    };

    static inline const QString DefaultAppKey = QStringLiteral("kfm-peer-app-key-5521");
    // The secret store's entry the tests' tokens go to, never the program's own.
    static inline const QString TokenEntry = QStringLiteral("KLV_DropBox-peer-test");

    // Why no peer can run on this machine; empty when one can.
    static QString unavailable()
    {
        if (!PeersCanRun())
            return QString("a Linux peer runs only on Linux or under wine");
        return PeerProgramExists(KFM_PEER_PYTHON) ? QString() : QString("%1 is missing").arg(KFM_PEER_PYTHON);
    }

    explicit CloudPeer(const Options& options) : m_appKey(options.appKey)
    {
        if (const QString reason = unavailable(); !reason.isEmpty()) {
            m_error = reason;
            return;
        }
        QStringList args{KFM_CLOUD_PEER, "--root",     PeerPath(options.root),           "--app-key",
                         options.appKey, "--lifetime", QString::number(options.lifetime)};
        if (options.pageSize > 0)
            args << "--page-size" << QString::number(options.pageSize);
        if (options.tokenLifetime > 0)
            args << "--token-lifetime" << QString::number(options.tokenLifetime);
        const auto many = [&args](const char* flag, const QStringList& values) {
            for (const QString& value : values)
                args << flag << value;
        };
        many("--refresh-token", options.refreshTokens);
        many("--access-token", options.accessTokens);
        many("--expired-token", options.expiredTokens);
        many("--corrupt", options.corrupt);
        many("--drop", options.drop);
        if (!options.timesFile.isEmpty())
            args << "--times" << PeerPath(options.timesFile);
        if (options.deny)
            args << "--deny";
        if (options.wrongState)
            args << "--wrong-state";
        if (options.parentsLast)
            args << "--parents-last";
        m_peer.start(KFM_PEER_PYTHON, args);
        const QDeadlineTimer deadline(15000);
        while (m_port == 0 && !deadline.hasExpired() && m_peer.running())
            read(int(deadline.remainingTime()));
        if (m_port == 0)
            m_error = "the cloud peer did not report ready: " + m_peer.errorString();
    }

    CloudPeer(const CloudPeer&) = delete;
    CloudPeer& operator=(const CloudPeer&) = delete;

    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString baseUrl() const { return QString("http://127.0.0.1:%1").arg(m_port); }

    // Every address at the peer, its application key, and a sign-in return port the system picks.
    CloudConfig config() const
    {
        CloudConfig config;
        config.appKey = m_appKey;
        config.apiBase = baseUrl();
        config.contentBase = baseUrl();
        config.authorizeUrl = baseUrl() + "/oauth2/authorize";
        config.tokenUrl = baseUrl() + "/oauth2/token";
        config.redirectPort = 0;
        config.tokenEntry = TokenEntry;
        return config;
    }

    // The paths requested so far, in order ("/oauth2/token", "/2/files/list_folder", ...).
    QStringList requests()
    {
        read(0);
        return m_requests;
    }
    int count(const QString& path) { return int(requests().count(path)); }
    // How many connections the store's API calls (not the sign-in's) came over.
    int apiConnections()
    {
        read(0);
        return int(m_apiClients.size());
    }
    // The token calls so far, in order: "authorization_code" or "refresh_token", with ":ok" or ":refused".
    QStringList grants()
    {
        read(0);
        return m_grants;
    }

    // Sends one command (see cloud_peer.py) and waits until the peer has carried it out.
    bool send(const QJsonObject& order, int ms = 10000)
    {
        const int wanted = ++m_sent;
        if (!m_peer.write(QJsonDocument(order).toJson(QJsonDocument::Compact) + '\n'))
            return false;
        const QDeadlineTimer deadline(ms);
        read(0);
        while (m_acked < wanted && !deadline.hasExpired() && m_peer.running())
            read(int(deadline.remainingTime()));
        return m_acked >= wanted;
    }
    bool setCorrupt(const QStringList& paths) { return send({{"corrupt", QJsonArray::fromStringList(paths)}}); }
    bool setDrop(const QStringList& paths) { return send({{"drop", QJsonArray::fromStringList(paths)}}); }
    bool expireTokens() { return send({{"expire_tokens", true}}); }
    bool forgetAccessTokens() { return send({{"forget_access_tokens", true}}); }
    bool revokeRefreshTokens() { return send({{"revoke_refresh_tokens", true}}); }
    bool setTimes(const QJsonObject& serverModified) { return send({{"times", serverModified}}); }
    bool setDeny(bool deny) { return send({{"deny", deny}}); }
    bool setPageSize(int size) { return send({{"page_size", size}}); }
    // Waits until a download held by {"hold": [...]} has sent its first half.
    bool waitForHeld(const QString& path, int ms = 30000)
    {
        const QDeadlineTimer deadline(ms);
        read(0);
        while (!m_held.contains(path, Qt::CaseInsensitive) && !deadline.hasExpired() && m_peer.running())
            read(int(deadline.remainingTime()));
        return m_held.contains(path, Qt::CaseInsensitive);
    }

private:
    // Takes in what the peer printed, waiting up to `ms` for the first of it.
    void read(int ms)
    {
        m_pending += m_peer.read(ms);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QJsonObject event = QJsonDocument::fromJson(m_pending.left(end)).object();
            m_pending.remove(0, end + 1);
            if (event.contains("ready"))
                m_port = event.value("ready").toInt();
            else if (event.contains("request")) {
                m_requests << event.value("request").toString();
                if (m_requests.last().startsWith("/2/"))
                    m_apiClients.insert(event.value("client").toInt());
            } else if (event.contains("grant"))
                m_grants << event.value("grant").toString() + (event.value("ok").toBool() ? ":ok" : ":refused");
            else if (event.contains("ack"))
                m_acked = event.value("ack").toInt();
            else if (event.contains("held"))
                m_held << event.value("held").toString();
        }
    }

    QString m_appKey;
    PeerProcess m_peer;
    QByteArray m_pending;
    int m_port = 0;
    int m_sent = 0;
    int m_acked = 0;
    QString m_error;
    QStringList m_requests;
    QSet<int> m_apiClients; // client ports
    QStringList m_grants;
    QStringList m_held;
};

} // namespace kfm::test
