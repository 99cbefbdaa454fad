#pragma once

#include "net/SmtpTransport.h"
#include "peers/SmtpPeer.h"

#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTest>

namespace kfm::test {

inline const QString Account = "kelvor-account-7731";
inline const QString Password = "Pa55-secret-word";

// What one send gave back: the error text and every status line, in order.
struct Sent
{
    QString error;
    QStringList status;
};

// The peer's address with the test login and timeouts short enough that no test can hang.
inline MailServer ServerFor(const SmtpPeer& peer, MailEncryption encryption = MailEncryption::Required)
{
    MailServer server;
    server.host = "127.0.0.1";
    server.port = peer.port();
    server.userName = Account;
    server.password = Password;
    server.encryption = encryption;
    server.caFile = peer.caFile();
    server.connectTimeoutSeconds = 10;
    server.stallTimeoutSeconds = 10;
    return server;
}

inline MailMessage Message(const QString& subject = "Service report")
{
    MailMessage message;
    message.from = {"Service Kelvor", "service@example.org"};
    message.to = {{"Jörg Übel", "joerg@example.org"}};
    message.subject = subject;
    message.body = "Hello\r\n";
    return message;
}

// Sends on the calling thread; `cancelAfter` makes `cancelled` true once that many status lines came.
inline Sent Send(const MailServer& server, const MailMessage& message, int cancelAfter = -1)
{
    Sent sent;
    MailTransport::Events events;
    events.status = [&sent](const QString& line) { sent.status << line; };
    events.cancelled = [&sent, cancelAfter] { return cancelAfter >= 0 && sent.status.size() >= cancelAfter; };
    sent.error = CurlSmtpTransport().send(server, message, events);
    return sent;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

inline QByteArray Bytes(const QJsonValue& base64)
{
    return QByteArray::fromBase64(base64.toString().toLatin1());
}

} // namespace kfm::test

// The test command installs the peer's tools, so a missing one is a failure, never a silent skip.
#define REQUIRE_PEER(peer)                                                                                             \
    QVERIFY2(kfm::test::SmtpPeer::unavailable().isEmpty(), qPrintable(kfm::test::SmtpPeer::unavailable()));            \
    QVERIFY2((peer).started(), qPrintable((peer).error()))
