#pragma once

#include "PeerCertificate.h"
#include "PeerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#ifndef KFM_FTP_PEER
#error "KFM_FTP_PEER must name tests/peers/ftp_peer.py: call kfm_use_ftp_peer() from tests/peers/FtpPeer.cmake"
#endif

namespace kfm::test {

// Whether a file can come over a protected FTP data connection here. wine 8's schannel reports the
// server's close_notify as an empty record (SEC_E_OK) where Windows' reports SEC_I_CONTEXT_EXPIRED,
// so libcurl takes the end of every protected data connection under wine for a cut one ("missing
// close_notify"). Under wine the rows that fetch a file over TLS skip and the end-to-end updates
// fetch over plain FTP; the login, the certificate checks and the refusals still run protected.
inline bool FtpDataOverTlsWorks()
{
    return !UnderWine();
}

// A real FTP server (tests/peers/ftp_peer.py on pyftpdlib) on 127.0.0.1, on a port the system picks,
// serving a folder the test fills to one account, for one test. It is killed when this object goes,
// and ends by itself when the test process dies or after two minutes.
//
//     FtpPeer peer({.user = "account", .password = "secret"});
//     QVERIFY2(peer.started(), qPrintable(peer.error()));
//     peer.put("systemfw/KelvorFirmWareManager.INF", description);
//     ... fetch from 127.0.0.1:peer.port(), trusting peer.caFile() ...
class FtpPeer final
{
public:
    struct Options
    {
        QString user;
        QString password;
        bool tls = true; // explicit TLS on a throwaway certificate, required before the login
    };

    // Why no peer can run on this machine; empty when one can.
    static QString unavailable()
    {
        static const QString reason = [] {
            if (!PeersCanRun())
                return QString("a Linux peer runs only on Linux or under wine");
            if (!PeerProgramExists(KFM_PEER_PYTHON))
                return QString("%1 is missing").arg(KFM_PEER_PYTHON);
            if (OpenSslProgram().isEmpty())
                return QString("openssl is missing");
            if (!PeerPythonImports("pyftpdlib, OpenSSL"))
                return QString("python3-pyftpdlib or python3-openssl is missing");
            return QString();
        }();
        return reason;
    }

    explicit FtpPeer(const Options& options)
    {
        m_error = unavailable();
        if (!m_error.isEmpty())
            return;
        QDir(m_dir.path()).mkpath("root/systemfw");
        QStringList args{KFM_FTP_PEER, "--root",     PeerPath(root()), "--user",
                         options.user, "--password", options.password};
        if (options.tls) {
            m_error = MakeLoopbackCertificate(m_dir.path());
            if (!m_error.isEmpty())
                return;
            m_cert = m_dir.filePath("cert.pem");
            args << "--cert" << PeerPath(m_cert) << "--key" << PeerPath(m_dir.filePath("key.pem"));
        } else {
            args << "--no-tls";
        }
        m_peer.start(KFM_PEER_PYTHON, args);
        const QDeadlineTimer deadline(15000);
        while (m_port == 0 && !deadline.hasExpired() && m_peer.running())
            read(int(deadline.remainingTime()));
        if (m_port == 0)
            m_error = "the FTP peer did not report ready: " + m_peer.errorString();
    }

    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // The certificate to trust; empty without TLS.
    QString caFile() const { return m_cert; }
    // The folder the server serves as "/".
    QString root() const { return m_dir.filePath("root"); }

    // Puts a file into the served folder; `path` is relative to its root.
    bool put(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(QDir(root()).filePath(path)).path());
        QFile file(QDir(root()).filePath(path));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The FTP command verbs received so far (AUTH, USER, PASS, RETR, ...), in order.
    QStringList commands()
    {
        read(0);
        return m_commands;
    }
    // The files sent completely so far, by name.
    QStringList sent()
    {
        read(0);
        return m_sent;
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
            else if (event.contains("command"))
                m_commands << event.value("command").toString();
            else if (event.contains("sent"))
                m_sent << event.value("sent").toString();
        }
    }

    QTemporaryDir m_dir;
    QString m_cert;
    PeerProcess m_peer;
    QByteArray m_pending;
    int m_port = 0;
    QString m_error;
    QStringList m_commands;
    QStringList m_sent;
};

} // namespace kfm::test
