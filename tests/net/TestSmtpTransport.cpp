/*
 * Tests the SMTP send path end to end against a local SMTP peer process that reports, as JSON,
 * each message it accepts and the commands it received. Each test builds a MailMessage with
 * Message(), points a MailServer at the peer with ServerFor(), and calls Send(). It then checks
 * the returned error text and status lines against what the peer saw. The tests cover exact
 * delivery, large and changing attachments, encryption settings, certificate names, refused
 * logins, failures before delivery and stalls. Most tests end with VerifyNoSecrets, which requires
 * that the account and password appear in no error or status line, in any encoding a login uses.
 */
#include "SmtpSend.h"
#include "net/Base64FileReader.h"
#include "net/CurlEasy.h"
#include "peers/ClosedPort.h"

#include <QDir>
#include <QJsonArray>

#include <thread>

using namespace kfm;
using namespace kfm::test;

namespace {

// The reply codes that end each server answer (a multi-line reply counts once).
QStringList FinalCodes(const QStringList& status)
{
    QStringList codes;
    // A line counts only when its fourth character is a space: in SMTP a hyphen there marks a
    // continuation line, so "250-STARTTLS" is skipped and "250 OK" yields "250". Lines shorter
    // than four characters are dropped.
    for (const QString& line : status)
        if (line.size() >= 4 && line[0].isDigit() && line[3] == ' ')
            codes << line.left(3);
    return codes;
}

// Neither the account nor the password, plain or in the base64 a login carries, in anything shown.
void VerifyNoSecrets(const Sent& sent, const MailServer& server)
{
    // Five forms are checked: user and password as typed, each base64-encoded alone (as AUTH LOGIN
    // sends them), and the AUTH PLAIN token, which is base64 of NUL, user, NUL, password.
    QStringList secrets{server.userName, server.password, server.userName.toUtf8().toBase64(),
                        server.password.toUtf8().toBase64(),
                        ('\0' + server.userName.toUtf8() + '\0' + server.password.toUtf8()).toBase64()};
    for (const QString& secret : secrets) {
        // Case is ignored, so a secret that is upper-cased inside an error text still fails the
        // test; for the base64 forms this is stricter than needed, never weaker.
        QVERIFY2(!sent.error.contains(secret, Qt::CaseInsensitive), qPrintable(sent.error));
        for (const QString& line : sent.status)
            QVERIFY2(!line.contains(secret, Qt::CaseInsensitive), qPrintable(line));
    }
}

} // namespace

class TestSmtpTransport : public QObject
{
    Q_OBJECT

private slots:
    // A round trip meant to catch encoding faults. It uses non-ASCII subject and names, and body
    // lines that are or start with a dot, which dot-stuffing must double and then undo. It adds an
    // over-long line, a line starting with "From ", and attachments holding UTF-8 text, every byte
    // value, and nothing at all; the peer's JSON must give each byte back.
    void deliversExactMessageOverStartTls()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        REQUIRE_PEER(peer);
        QTemporaryDir dir;
        const QByteArray text = "Größe: 12 t\r\nÜberlast: nein\r\n";
        QByteArray allBytes;
        // 768 bytes, each value 0–255 three times; because 256 mod 3 is 1, every byte value lands
        // at each position of a base64 three-byte group once.
        for (int round = 0; round < 3; ++round)
            for (int b = 0; b < 256; ++b)
                allBytes += char(b);
        MailMessage message = Message("Prüfbericht Kran 7 – Größe ✓");
        message.to << MailAddress{"", "second@example.org"};
        // The 1500 x's form one line longer than SMTP's 1000-octet line limit, yet the body must
        // still come back byte for byte.
        message.body = "Zeile 1 äöü\r\n.\r\n..\r\n" + QString(1500, 'x') + "\r\nFrom here\r\nEnde\r\n";
        message.attachments = {{WriteFile(dir, "text.txt", text), "Bericht_Größe_ü.txt"},
                               {WriteFile(dir, "bytes.bin", allBytes), "all-bytes.bin"},
                               {WriteFile(dir, "empty.log", {}), "empty.log"}};
        const MailServer server = ServerFor(peer);

        const Sent sent = Send(server, message);
        QCOMPARE(sent.error, QString());
        // waitForMessages blocks until the peer has reported one message; this message is small
        // enough that Send can finish on this thread first.
        const QList<QJsonObject> mails = peer.waitForMessages(1);
        QCOMPARE(mails.size(), 1);
        const QJsonObject mail = mails.first();
        QCOMPARE(mail["mail_from"].toString(), "service@example.org");
        // rcpt_tos is the envelope: both To addresses became RCPT commands, in order, while the
        // header's "to" list below keeps the display names, including the empty one.
        QCOMPARE(mail["rcpt_tos"].toArray(), QJsonArray({"joerg@example.org", "second@example.org"}));
        QCOMPARE(mail["from"]["name"].toString(), "Service Kelvor");
        QCOMPARE(mail["from"]["address"].toString(), "service@example.org");
        const QJsonArray to = mail["to"].toArray();
        QCOMPARE(to.size(), 2);
        QCOMPARE(to[0]["name"].toString(), "Jörg Übel");
        QCOMPARE(to[0]["address"].toString(), "joerg@example.org");
        QCOMPARE(to[1]["name"].toString(), "");
        QCOMPARE(to[1]["address"].toString(), "second@example.org");
        QCOMPARE(mail["subject"].toString(), message.subject);
        QCOMPARE(Bytes(mail["body_b64"]), message.body.toUtf8());
        QVERIFY(!mail["date"].toString().isEmpty());
        QVERIFY2(mail["message_id"].toString().endsWith("@example.org>"), qPrintable(mail["message_id"].toString()));
        QCOMPARE(mail["auth_user"].toString(), Account);
        const QJsonArray attachments = mail["attachments"].toArray();
        QCOMPARE(attachments.size(), 3);
        QCOMPARE(attachments[0]["filename"].toString(), "Bericht_Größe_ü.txt");
        QCOMPARE(Bytes(attachments[0]["data_b64"]), text);
        QCOMPARE(attachments[1]["filename"].toString(), "all-bytes.bin");
        QCOMPARE(Bytes(attachments[1]["data_b64"]), allBytes);
        QCOMPARE(attachments[2]["filename"].toString(), "empty.log");
        QCOMPARE(Bytes(attachments[2]["data_b64"]), QByteArray());
        // Together with auth_user, this shows the login went through on a connection that had
        // switched to TLS.
        QVERIFY(peer.commands().contains("STARTTLS"));
        VerifyNoSecrets(sent, server);
    }

    // Attachments that span several of the reader's blocks and of curl's upload buffers come whole.
    void deliversLargeAttachmentsWhole()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        REQUIRE_PEER(peer);
        QTemporaryDir dir;
        // Two whole reader blocks plus one byte, so the reader must handle a final block holding a
        // single byte.
        QByteArray first(2 * Base64FileReader::BlockBytes + 1, Qt::Uninitialized);
        QByteArray second(1000003, Qt::Uninitialized);
        for (qint64 i = 0; i < first.size(); ++i)
            first[i] = char((i * 7919) >> 3);
        for (qint64 i = 0; i < second.size(); ++i)
            second[i] = char(i % 251);
        MailMessage message = Message();
        message.attachments = {{WriteFile(dir, "first.bin", first), "first.bin"},
                               {WriteFile(dir, "second.bin", second), "second.bin"}};

        // The peer reports the message on a pipe it fills before it answers: the send runs beside the reading.
        Sent sent;
        // The program's own stall time: libcurl times the reply to the end of the data from the DATA
        // command, so the whole upload counts, and under wine these 4 MB take up to 10 s.
        MailServer server = ServerFor(peer);
        server.stallTimeoutSeconds = MailServer().stallTimeoutSeconds;
        // The lambda captures sent, server and message by reference, so sender.join() must run
        // before sent is read and before these locals go out of scope.
        std::thread sender([&] { sent = Send(server, message); });
        // 30 seconds, well beyond the upload time the comment above allows.
        const QList<QJsonObject> mails = peer.waitForMessages(1, 30000);
        sender.join();
        QCOMPARE(sent.error, QString());
        QCOMPARE(mails.size(), 1);
        QCOMPARE(Bytes(mails.first()["body_b64"]), message.body.toUtf8());
        const QJsonArray attachments = mails.first()["attachments"].toArray();
        QCOMPARE(attachments.size(), 2);
        QVERIFY(Bytes(attachments[0]["data_b64"]) == first);
        QVERIFY(Bytes(attachments[1]["data_b64"]) == second);
    }

    // A file cut or grown after the send checked it must not go out as a shorter or other mail.
    void attachmentChangedWhileSent_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("newSize");

        // Each row gives the file's size when the message is assembled and the size the peer gives
        // it once DATA arrives; the last row grows an empty file.
        QTest::newRow("cut to half") << qint64(600000) << qint64(300000);
        QTest::newRow("cut to nothing") << qint64(600000) << qint64(0);
        QTest::newRow("one byte more") << qint64(600000) << qint64(600001);
        QTest::newRow("empty, then 5000 bytes") << qint64(0) << qint64(5000);
    }

    void attachmentChangedWhileSent()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, newSize);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, "report.bin", QByteArray(size, 'r'));
        // resizeOnData and resizeTo make the peer change the file at path during the DATA phase,
        // after the sender has already taken the file's size.
        SmtpPeer peer({.user = Account, .password = Password, .resizeOnData = path, .resizeTo = newSize});
        REQUIRE_PEER(peer);
        MailMessage message = Message();
        // notes.txt comes first, so the changed file is not the first part written; the error must
        // still name the changed file by its shown name and by its path.
        message.attachments = {{WriteFile(dir, "notes.txt", "notes\r\n"), "notes.txt"}, {path, "Prüfbericht.bin"}};
        const MailServer server = ServerFor(peer);

        const Sent sent = Send(server, message);
        QVERIFY2(sent.error.startsWith("The attachment Prüfbericht.bin changed in size while the mail was sent"),
                 qPrintable(sent.error));
        // The path is expected with native separators, as the user would see it.
        QVERIFY2(sent.error.contains(QDir::toNativeSeparators(path)), qPrintable(sent.error));
        QVERIFY(peer.commands().contains("DATA"));
        QCOMPARE(QFileInfo(path).size(), newSize);
        // The peer's acceptance line must be absent: the send has to abandon the DATA phase
        // instead of letting the server accept a shorter message.
        QVERIFY(!sent.status.contains("250 2.0.0 Message accepted"));
        VerifyNoSecrets(sent, server);
        // The peer reports messages in order: with the next one in, a cut one would be there too.
        QCOMPARE(Send(server, Message("Next")).error, QString());
        const QList<QJsonObject> mails = peer.waitForMessages(1);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first()["subject"].toString(), "Next");
    }

    void statusLinesFollowTheDialogue()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        REQUIRE_PEER(peer);
        MailMessage message = Message();
        message.to << MailAddress{"", "second@example.org"};
        const Sent sent = Send(ServerFor(peer), message);
        QCOMPARE(sent.error, QString());
        QVERIFY(!sent.status.isEmpty());
        // The first status line is the server's greeting, so the status log starts at connect, not
        // at login.
        QVERIFY2(sent.status.first().startsWith("220 "), qPrintable(sent.status.first()));
        for (const QString& line : sent.status)
            QVERIFY(!line.contains('\r') && !line.contains('\n'));
        // Greeting, EHLO, STARTTLS, EHLO again inside TLS, AUTH PLAIN's challenge and success, MAIL,
        // one RCPT per recipient, DATA, the message accepted; then the answer to QUIT.
        const QStringList expected{"220", "250", "220", "250", "334", "235", "250", "250", "250", "354", "250"};
        // FinalCodes folds each multi-line EHLO reply into one code, so the list matches the
        // dialogue step by step.
        const QStringList codes = FinalCodes(sent.status);
        QCOMPARE(codes.mid(0, expected.size()), expected);
        // At most one code beyond the expected list, which allows the reply to QUIT to be present
        // or absent.
        QVERIFY2(codes.size() <= expected.size() + 1, qPrintable(codes.join(' ')));
        QVERIFY(sent.status.contains("250 2.0.0 Message accepted"));
    }

    void encryptionSettings_data()
    {
        QTest::addColumn<MailEncryption>("encryption");
        QTest::addColumn<bool>("serverTls");
        QTest::addColumn<bool>("trustCertificate");
        QTest::addColumn<QString>("errorStart"); // empty: delivered
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("startTls");
        QTest::addColumn<bool>("login");

        const QString offNotice = CurlSmtpTransport::EncryptionOffNotice;
        const QString plainNotice = CurlSmtpTransport::NotEncryptedNotice;
        // Columns in order: the encryption setting, whether the peer offers STARTTLS, whether the
        // CA file is kept, the expected error prefix, the one notice that must appear in status,
        // and whether STARTTLS and AUTH must reach the peer.
        QTest::newRow("required, STARTTLS offered") << MailEncryption::Required << true << true << ""
                                                    << "" << true << true;
        // With Required and nothing offered, the send stops before the login: neither STARTTLS nor
        // AUTH is sent, so the password never travels in clear.
        QTest::newRow("required, no STARTTLS: nothing sent")
            << MailEncryption::Required << false << true << "The server offers no encrypted connection"
            << "" << false << false;
        // STARTTLS is sent, but the handshake fails on the certificate, so AUTH never follows.
        QTest::newRow("required, certificate not trusted")
            << MailEncryption::Required << true << false << "The server's certificate could not be verified"
            << "" << true << false;
        QTest::newRow("if offered, STARTTLS offered") << MailEncryption::StartTlsIfOffered << true << true << ""
                                                      << "" << true << true;
        // Falling back to clear text is allowed here, but status must carry the not-encrypted
        // notice exactly once.
        QTest::newRow("if offered, no STARTTLS")
            << MailEncryption::StartTlsIfOffered << false << true << "" << plainNotice << false << true;
        QTest::newRow("none, no STARTTLS") << MailEncryption::None << false << true << "" << offNotice << false << true;
        // The server keeps AUTH behind STARTTLS, so the clear-text client may not log in or send.
        QTest::newRow("none, STARTTLS offered")
            << MailEncryption::None << true << true << "The server refused the sender" << offNotice << false << false;
    }

    void encryptionSettings()
    {
        QFETCH(MailEncryption, encryption);
        QFETCH(bool, serverTls);
        QFETCH(bool, trustCertificate);
        QFETCH(QString, errorStart);
        QFETCH(QString, notice);
        QFETCH(bool, startTls);
        QFETCH(bool, login);
        SmtpPeer peer({.tls = serverTls, .user = Account, .password = Password});
        REQUIRE_PEER(peer);
        MailServer server = ServerFor(peer, encryption);
        // The skip applies only to rows that expect a failed verification on a TLS server, and it
        // is checked before the CA file is cleared.
        if (!trustCertificate && serverTls && UnderWine())
            QSKIP("wine's schannel does not check a chain by itself, as Windows' does");
        // Without the peer's CA file, the "certificate not trusted" row expects verification to
        // fail.
        if (!trustCertificate)
            server.caFile.clear();

        const Sent sent = Send(server, Message());
        if (errorStart.isEmpty())
            QCOMPARE(sent.error, QString());
        else
            QVERIFY2(sent.error.startsWith(errorStart), qPrintable(sent.error));
        QCOMPARE(peer.messages().size(), errorStart.isEmpty() ? 1 : 0);
        QCOMPARE(peer.commands().contains("STARTTLS"), startTls);
        QCOMPARE(peer.commands().contains("AUTH"), login);
        // The notice must appear exactly once; rows without a notice expect no status line equal
        // to the empty string.
        QCOMPARE(sent.status.count(notice), notice.isEmpty() ? 0 : 1);
        const QStringList others{CurlSmtpTransport::EncryptionOffNotice, CurlSmtpTransport::NotEncryptedNotice};
        for (const QString& other : others)
            if (other != notice)
                QVERIFY(!sent.status.contains(other));
        // The warning comes before the login it is about.
        for (qsizetype i = 0; i < sent.status.size() && !notice.isEmpty(); ++i)
            if (sent.status[i].startsWith("235 "))
                QVERIFY(sent.status.indexOf(notice) < i);
        VerifyNoSecrets(sent, server);
    }

    // A server is verified by the name it is addressed by: its address, as small offices often give
    // it, or its host name; a certificate for another name is refused before the login.
    void theCertificateMustNameTheServer_data()
    {
        // certificateNames uses subjectAltName syntax for the peer's certificate: an address must
        // match an IP entry and a host name a DNS entry, never crosswise.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("certificateNames");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("address, named by it") << "127.0.0.1"
                                              << "IP:127.0.0.1" << true;
        QTest::newRow("host name, named by it") << "localhost"
                                                << "DNS:localhost" << true;
        QTest::newRow("address, certificate for the host name") << "127.0.0.1"
                                                                << "DNS:localhost" << false;
        QTest::newRow("host name, certificate for the address") << "localhost"
                                                                << "IP:127.0.0.1" << false;
        QTest::newRow("address, certificate for another address") << "127.0.0.1"
                                                                  << "IP:127.0.0.2" << false;
    }

    void theCertificateMustNameTheServer()
    {
        QFETCH(QString, host);
        QFETCH(QString, certificateNames);
        QFETCH(bool, delivered);
        SmtpPeer peer({.user = Account, .password = Password, .certificateNames = certificateNames});
        REQUIRE_PEER(peer);
        MailServer server = ServerFor(peer);
        // Only the host changes, and port and CA file from ServerFor stay, so the name check alone
        // decides the outcome.
        server.host = host;
        const Sent sent = Send(server, Message());
        if (delivered) {
            QCOMPARE(sent.error, QString());
            QCOMPARE(peer.waitForMessages(1).size(), 1);
        } else {
            QVERIFY2(sent.error.startsWith("The server's certificate could not be verified"), qPrintable(sent.error));
            QVERIFY(peer.messages().isEmpty());
            // No AUTH means the name check failed during the handshake, before any credentials
            // could go out.
            QVERIFY(!peer.commands().contains("AUTH"));
        }
    }

    void refusedLoginHidesTheSecrets()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        REQUIRE_PEER(peer);
        MailServer server = ServerFor(peer);
        // VerifyNoSecrets below runs against this server, so it checks that the wrong password,
        // which the peer echoes, is hidden as well.
        server.password = "Wrong-word-4410"; // the peer echoes a refused login and password in its reply
        const Sent sent = Send(server, Message());
        QVERIFY2(sent.error.startsWith("The server refused the account or the password (535"), qPrintable(sent.error));
        QVERIFY(peer.messages().isEmpty());
        QVERIFY(!peer.commands().contains("MAIL"));
        VerifyNoSecrets(sent, server);
        // "***" is the mask put where the peer's reply echoed the account or password.
        QVERIFY(sent.error.contains("***"));
    }

    void failsWithoutDelivery_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("errorStart");
        QTest::addColumn<bool>("connects");

        // connects says whether the peer should see any command at all: only the rejected
        // recipient gets that far, while the other failures stop before talking to the peer.
        QTest::newRow("closed port") << "closed port"
                                     << "Could not connect to the server" << false;
        QTest::newRow("rejected recipient") << "rejected recipient"
                                            << "The server refused a recipient" << true;
        QTest::newRow("attachment deleted") << "attachment deleted"
                                            << "The attachment Prüfbericht 7.txt" << false;
        QTest::newRow("certificate file missing") << "certificate file missing"
                                                  << "The certificate file" << false;
    }

    void failsWithoutDelivery()
    {
        QFETCH(QString, failure);
        QFETCH(QString, errorStart);
        QFETCH(bool, connects);
        // The recipient rejection is set on every row, but only the "rejected recipient" row
        // reaches RCPT.
        SmtpPeer peer({.user = Account, .password = Password, .rejectRecipient = "second@example.org"});
        REQUIRE_PEER(peer);
        QTemporaryDir dir;
        MailServer server = ServerFor(peer);
        MailMessage message = Message();
        message.to << MailAddress{"Second", "second@example.org"};
        QString expectedInError;
        if (failure == "closed port") {
            // ClosedPort gives a port the system has just freed, so the connection is refused; the
            // port number must appear in the error.
            server.port = ClosedPort();
            expectedInError = QString::number(server.port);
        } else if (failure == "rejected recipient") {
            expectedInError = "<second@example.org>";
        } else if (failure == "attachment deleted") {
            const QString path = WriteFile(dir, "report.txt", "text");
            message.attachments = {{path, "Prüfbericht 7.txt"}};
            // The file is deleted after it was named in the message, so the send finds it missing
            // before any connection (connects is false for this row).
            QVERIFY(QFile::remove(path));
            expectedInError = path;
        } else {
            // A CA file path inside the existing temporary folder that was never written.
            server.caFile = dir.filePath("gone.pem");
            expectedInError = server.caFile;
        }

        const Sent sent = Send(server, message);
        QVERIFY2(sent.error.startsWith(errorStart), qPrintable(sent.error));
        QVERIFY2(sent.error.contains(QDir::toNativeSeparators(expectedInError)), qPrintable(sent.error));
        QVERIFY(peer.messages().isEmpty());
        QVERIFY(!peer.commands().contains("DATA"));
        // A non-empty command list stands for "the client reached the peer and spoke".
        QCOMPARE(!peer.commands().isEmpty(), connects);
        VerifyNoSecrets(sent, server);
    }

    void stallingServer_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("stallTimeout");
        QTest::addColumn<QString>("error");

        // The peer holds back its EHLO reply far longer than the test waits for anything.
        QTest::newRow("cancelled after the greeting") << true << 10 << QString(CurlEasy::CancelledText);
        // A one-second stall limit against the peer's 100-second hold must trip the timeout.
        QTest::newRow("stall timeout") << false << 1 << "The server did not answer in time";
    }

    void stallingServer()
    {
        QFETCH(bool, cancel);
        QFETCH(int, stallTimeout);
        QFETCH(QString, error);
        SmtpPeer peer({.user = Account, .password = Password, .stallSeconds = 100});
        REQUIRE_PEER(peer);
        MailServer server = ServerFor(peer);
        server.stallTimeoutSeconds = stallTimeout;
        // The cancel row keeps a 10-second stall limit, so what ends it must be the cancel, not
        // the timeout.
        const Sent sent = Send(server, Message(), cancel ? 1 : -1);
        QVERIFY2(sent.error.startsWith(error), qPrintable(sent.error));
        // Both rows must have recorded the greeting, which shows the failure came after
        // connecting, while the EHLO reply was held back.
        QVERIFY(!sent.status.isEmpty() && sent.status.first().startsWith("220 "));
        QVERIFY(peer.messages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSmtpTransport)
#include "TestSmtpTransport.moc"
