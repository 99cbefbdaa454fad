#pragma once

#include "PeerCertificate.h"
#include "PeerProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#ifndef KFM_SMTP_PEER
#error "KFM_SMTP_PEER must name tests/peers/smtp_peer.py: call kfm_use_smtp_peer() from tests/peers/SmtpPeer.cmake"
#endif

namespace kfm::test {

// A real SMTP server (tests/peers/smtp_peer.py on aiosmtpd) on 127.0.0.1, on a port the system
// picks, for one test. It is killed when this object goes, and ends by itself when the test process
// dies or after two minutes.
//
//     SmtpPeer peer({.user = "account", .password = "secret"});
//     QVERIFY2(peer.started(), qPrintable(peer.error()));
//     ... send to 127.0.0.1:peer.port(), trusting peer.caFile() ...
//     const QList<QJsonObject> mails = peer.waitForMessages(1);
//
// Each message is a JSON object: mail_from, rcpt_tos, from/to ({name, address}), subject, date,
// message_id, body_b64 (the text part's bytes), attachments [{filename, filename_fallback,
// data_b64}], auth_user.
class SmtpPeer final
{
public:
    struct Options
    {
        bool tls = true; // STARTTLS offered on a throwaway certificate; AUTH only after it
        QString user{};  // with a user, AUTH (LOGIN or PLAIN) is required and checked
        QString password{};
        QString rejectRecipient{}; // answered with 550
        int stallSeconds = 0;      // every EHLO reply held back this long
        QString resizeOnData{};    // this file is cut or extended to resizeTo bytes when DATA comes
        qint64 resizeTo = 0;
        QString certificateNames = LoopbackNames; // the names the server's certificate gives it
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
            if (!PeerPythonImports("aiosmtpd"))
                return QString("python3-aiosmtpd is missing");
            return QString();
        }();
        return reason;
    }

    SmtpPeer() : SmtpPeer(Options{}) {}
    explicit SmtpPeer(const Options& options)
    {
        QStringList args{KFM_SMTP_PEER};
        if (options.tls) {
            if (!makeCertificate(options.certificateNames))
                return;
            args << "--cert" << PeerPath(caFile()) << "--key" << PeerPath(m_dir.filePath("key.pem"));
        } else {
            args << "--no-tls";
        }
        if (!options.user.isEmpty())
            args << "--user" << options.user << "--password" << options.password;
        if (!options.rejectRecipient.isEmpty())
            args << "--reject-rcpt" << options.rejectRecipient;
        if (options.stallSeconds > 0)
            args << "--stall" << QString::number(options.stallSeconds);
        if (!options.resizeOnData.isEmpty())
            args << "--resize-on-data" << PeerPath(options.resizeOnData) << "--resize-to"
                 << QString::number(options.resizeTo);
        m_peer.start(KFM_PEER_PYTHON, args);
        const QDeadlineTimer deadline(15000);
        while (m_port == 0 && !deadline.hasExpired() && m_peer.running())
            read(int(deadline.remainingTime()));
        if (m_port == 0)
            m_error = "the SMTP peer did not report ready: " + m_peer.errorString();
    }

    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // The certificate to trust; empty without TLS.
    QString caFile() const { return m_cert; }

    // The messages accepted so far, in order.
    QList<QJsonObject> messages()
    {
        read(0);
        return m_messages;
    }
    // Waits until `count` messages came or `ms` passed; returns all that came.
    QList<QJsonObject> waitForMessages(int count, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        read(0);
        while (m_messages.size() < count && !deadline.hasExpired() && m_peer.running())
            read(int(deadline.remainingTime()));
        return m_messages;
    }
    // The SMTP command verbs received so far (EHLO, STARTTLS, AUTH, MAIL, ...), in order.
    QStringList commands()
    {
        read(0);
        return m_commands;
    }

private:
    bool makeCertificate(const QString& names)
    {
        m_error = MakeLoopbackCertificate(m_dir.path(), names);
        if (!m_error.isEmpty())
            return false;
        m_cert = m_dir.filePath("cert.pem");
        return true;
    }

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
            else if (event.contains("mail_from"))
                m_messages << event;
        }
    }

    QTemporaryDir m_dir;
    QString m_cert;
    PeerProcess m_peer;
    QByteArray m_pending;
    int m_port = 0;
    QString m_error;
    QStringList m_commands;
    QList<QJsonObject> m_messages;
};

} // namespace kfm::test
