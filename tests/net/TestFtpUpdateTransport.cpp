/*
 * Runs CurlFtpUpdateTransport against a local FtpPeer that holds files, records each command it
 * receives and can offer TLS or not. Each test puts files on the peer and builds an UpdateServer
 * through ServerFor. It then fetches once through Fetch, which gathers the received bytes, status
 * lines and error text. The checks cover that result, the order of the commands the peer saw, and
 * that neither the account nor the password shows up in any error or status text. Files put under
 * systemfw/ are found with no folder set, so the tests expect fetches to look there by default.
 */
#include "net/FtpUpdateTransport.h"
#include "peers/ClosedPort.h"
#include "peers/FtpPeer.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// These are distinctive strings, so VerifyNoSecrets' case-insensitive search cannot match them by
// chance inside ordinary server replies.
const QString Account = QStringLiteral("kfm-update-7731");
const QString Password = QStringLiteral("Up-d4te-secret!");

// Trusts the peer's own CA file so certificate checks pass unless a test clears it. The 10-second
// connect and stall limits end a test that would otherwise hang on a silent peer.
UpdateServer ServerFor(const FtpPeer& peer, UpdateEncryption encryption = UpdateEncryption::Required)
{
    UpdateServer server;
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

struct Fetched
{
    QString error;
    QByteArray bytes;
    QStringList status;
};

// A refuseAfter below zero makes the sink accept everything. Otherwise the chunk that takes the
// total past refuseAfter is still appended but refused. A true cancel makes every poll of the
// cancelled callback report a cancel.
Fetched Fetch(const UpdateServer& server, const QString& name, qsizetype refuseAfter = -1, bool cancel = false)
{
    Fetched f;
    UpdateTransport::Events events;
    events.status = [&f](const QString& line) { f.status << line; };
    events.cancelled = [cancel] { return cancel; };
    CurlFtpUpdateTransport transport;
    f.error = ErrorText(transport.fetch(
        server, name,
        [&f, refuseAfter](const char* data, qsizetype size) {
            f.bytes.append(data, size);
            // For example, with refuseAfter 1000 and a first chunk of 16384 bytes, the size check
            // reads 16384 <= 1000, which is false, so the transport is told to stop with one chunk
            // kept.
            return refuseAfter < 0 || f.bytes.size() <= refuseAfter;
        },
        events));
    return f;
}

void VerifyNoSecrets(const Fetched& f)
{
    for (const QString& secret : {Account, Password}) {
        QVERIFY2(!f.error.contains(secret, Qt::CaseInsensitive), qPrintable(f.error));
        for (const QString& line : f.status)
            QVERIFY2(!line.contains(secret, Qt::CaseInsensitive), qPrintable(line));
    }
}

// Fails the test with the peer's own error text when it could not start, instead of letting the
// test run against no server.
#define REQUIRE_FTP_PEER(peer) QVERIFY2((peer).started(), qPrintable((peer).error()))

} // namespace

class TestFtpUpdateTransport : public QObject
{
    Q_OBJECT

private slots:
    // The payload is 5000 rounds of 256 bytes, 1,280,000 bytes, plus 4 line-end bytes. Every byte
    // value appears in each round, so a text-mode or truncated transfer fails the byte comparison.
    void fetchesExactBytesOverExplicitTls()
    {
        if (!FtpDataOverTlsWorks())
            QSKIP("wine's schannel does not report the end of a protected data connection (see FtpPeer.h)");
        FtpPeer peer({Account, Password});
        REQUIRE_FTP_PEER(peer);
        QByteArray bytes;
        for (int round = 0; round < 5000; ++round)
            for (int b = 0; b < 256; ++b)
                bytes += char((b * 7 + round) & 0xff);
        bytes += "\r\n\n\r"; // a binary transfer keeps line ends as they are
        QVERIFY(peer.put("systemfw/KelvorFirmwareManager-1.1.0.0-linux-x86_64.tar.gz", bytes));

        const Fetched f = Fetch(ServerFor(peer), "KelvorFirmwareManager-1.1.0.0-linux-x86_64.tar.gz");
        QCOMPARE(f.error, QString());
        QCOMPARE(f.bytes, bytes);
        const QStringList commands = peer.commands();
        // The first check rules out an index of -1. Together they require that the account and
        // password go out only after TLS was set up.
        QVERIFY(commands.indexOf("AUTH") >= 0 && commands.indexOf("AUTH") < commands.indexOf("USER"));
        QVERIFY(commands.indexOf("PROT") < commands.indexOf("RETR"));
        // Only passive data connections are allowed; the peer must never be asked to accept an
        // active one.
        QVERIFY(commands.contains("EPSV") || commands.contains("PASV"));
        QVERIFY(!commands.contains("PORT") && !commands.contains("EPRT"));
        QVERIFY(f.status.first().startsWith("220 "));
        QVERIFY(f.status.contains("230 Login successful."));
        VerifyNoSecrets(f);
    }

    // Each row gives whether the peer offers TLS, the encryption setting, whether its CA file is
    // kept, the password, the file, the expected error prefix, and whether USER and PASS reached
    // the peer. Rows that fail before the login expect no USER or PASS.
    void refusals_data()
    {
        QTest::addColumn<bool>("tlsServer");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("trustCertificate");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("loginSent");
        const int required = int(UpdateEncryption::Required);
        QTest::newRow("refused login") << true << required << true << "wrong"
                                       << "a.bin"
                                       << "The server refused the account or the password (530 Login incorrect for "
                                          "*** with password ***)."
                                       << true;
        QTest::newRow("server without TLS, TLS required")
            << false << required << false << Password << "a.bin"
            << "The server offers no encrypted connection, and the settings require one" << false;
        QTest::newRow("certificate not trusted") << true << required << false << Password << "a.bin"
                                                 << "The server's certificate could not be verified" << false;
        QTest::newRow("file not there") << true << required << true << Password << "missing.tar.gz"
                                        << "The file missing.tar.gz is not on the server (550 " << true;
    }
    void refusals()
    {
        QFETCH(bool, tlsServer);
        QFETCH(int, encryption);
        QFETCH(bool, trustCertificate);
        QFETCH(QString, password);
        QFETCH(QString, file);
        QFETCH(QString, error);
        QFETCH(bool, loginSent);
        FtpPeer peer({Account, Password, tlsServer});
        REQUIRE_FTP_PEER(peer);
        QVERIFY(peer.put("systemfw/a.bin", "data"));
        UpdateServer server = ServerFor(peer, UpdateEncryption(encryption));
        server.password = password;
        // Any skip has to come before the caFile is cleared and the fetch runs.
        if (!trustCertificate && tlsServer && UnderWine())
            QSKIP("wine's schannel does not check a chain by itself, as Windows' does");
        // Without the peer's CA file the self-issued certificate cannot be verified, so the fetch
        // must stop before the login.
        if (!trustCertificate)
            server.caFile.clear();
        const Fetched f = Fetch(server, file);
        // The error is compared as a prefix because the rest of the server's 550 reply is not
        // fixed.
        QVERIFY2(f.error.startsWith(error), qPrintable(f.error));
        QCOMPARE(f.bytes, QByteArray());
        QCOMPARE(peer.commands().contains("USER"), loginSent);
        QCOMPARE(peer.commands().contains("PASS"), loginSent);
        VerifyNoSecrets(f);
    }

    // A one-letter account is blanked where the server quotes the login, not inside every word and
    // path of the texts that name the package and its folder.
    void aShortAccountIsBlankedOnlyAsTheAccount()
    {
        FtpPeer peer({"u", Password});
        REQUIRE_FTP_PEER(peer);
        QVERIFY(peer.put("upd/a.bin", "data"));
        UpdateServer server = ServerFor(peer);
        server.userName = "u";
        server.folder = "upd";
        // The missing file's name and the folder contain the letter u several times. A blanking of
        // every u would put *** into the status lines.
        const Fetched missing = Fetch(server, "pkg-linux-unpacked.tar.gz");
        QVERIFY2(missing.error.startsWith("The file pkg-linux-unpacked.tar.gz is not on the server"),
                 qPrintable(missing.error));
        for (const QString& line : missing.status)
            QVERIFY2(!line.contains("***"), qPrintable(line));

        server.password = "wrong";
        const Fetched refused = Fetch(server, "a.bin");
        // The same one-letter account is still blanked where the server's login reply quotes it.
        QVERIFY2(refused.error.contains("(530 Login incorrect for *** with password ***)"), qPrintable(refused.error));
    }

    void unencryptedOnlyWhenTheSettingsSaySo_data()
    {
        QTest::addColumn<int>("encryption");
        QTest::addColumn<QString>("notice");
        QTest::newRow("if-offered, none offered")
            << int(UpdateEncryption::IfOffered) << CurlFtpUpdateTransport::NotEncryptedNotice;
        // When the peer offers no TLS, IfOffered and None both fetch in the clear, but each shows
        // its own notice.
        QTest::newRow("none") << int(UpdateEncryption::None) << CurlFtpUpdateTransport::EncryptionOffNotice;
    }
    void unencryptedOnlyWhenTheSettingsSaySo()
    {
        QFETCH(int, encryption);
        QFETCH(QString, notice);
        FtpPeer peer({Account, Password, false});
        REQUIRE_FTP_PEER(peer);
        QVERIFY(peer.put("systemfw/a.bin", "data"));
        const Fetched f = Fetch(ServerFor(peer, UpdateEncryption(encryption)), "a.bin");
        QCOMPARE(f.error, QString());
        QCOMPARE(f.bytes, QByteArray("data"));
        const qsizetype at = f.status.indexOf(notice);
        QVERIFY2(at >= 0, qPrintable(f.status.join('\n')));
        QVERIFY(f.status.indexOf("331 Username ok, send password.") > at); // said before the login goes out
        // Only IfOffered asks for TLS. None never sends AUTH.
        QCOMPARE(peer.commands().contains("AUTH"), encryption == int(UpdateEncryption::IfOffered));
    }

    void ifOfferedUsesTlsWhenOffered()
    {
        if (!FtpDataOverTlsWorks())
            QSKIP("wine's schannel does not report the end of a protected data connection (see FtpPeer.h)");
        FtpPeer peer({Account, Password});
        REQUIRE_FTP_PEER(peer);
        QVERIFY(peer.put("systemfw/a.bin", "data"));
        const Fetched f = Fetch(ServerFor(peer, UpdateEncryption::IfOffered), "a.bin");
        QCOMPARE(f.error, QString());
        // A peer that offers TLS gets it under IfOffered, so the not-encrypted notice must be
        // absent.
        QVERIFY(!f.status.contains(CurlFtpUpdateTransport::NotEncryptedNotice));
        QVERIFY(peer.commands().indexOf("AUTH") < peer.commands().indexOf("USER"));
    }

    void aSinkThatRefusesOrACancelEndsTheTransfer()
    {
        FtpPeer peer({Account, Password});
        REQUIRE_FTP_PEER(peer);
        // 4 << 20 is 4,194,304 bytes, far more than one chunk. A refusal after 1000 bytes must
        // therefore leave fewer bytes than the whole file.
        QVERIFY(peer.put("systemfw/big.bin", QByteArray(4 << 20, 'x')));
        const Fetched refused = Fetch(ServerFor(peer), "big.bin", 1000);
        QVERIFY2(refused.error.startsWith("A received file could not be written"), qPrintable(refused.error));
        QVERIFY(refused.bytes.size() < (4 << 20));
        const Fetched cancelled = Fetch(ServerFor(peer), "big.bin", -1, true);
        // A cancel is reported with exactly this text, with no server reply appended.
        QCOMPARE(cancelled.error, QString("Cancelled."));
    }

    // No file is put. The error must name the folder that is missing rather than the file.
    void aFolderThatIsNotThere()
    {
        FtpPeer peer({Account, Password});
        REQUIRE_FTP_PEER(peer);
        UpdateServer server = ServerFor(peer);
        server.folder = "releases/systemfw";
        const Fetched f = Fetch(server, "a.bin");
        QVERIFY2(f.error.startsWith("The folder releases/systemfw is not on the server (550 "), qPrintable(f.error));
    }

    void reachable()
    {
        FtpPeer peer({Account, Password});
        REQUIRE_FTP_PEER(peer);
        CurlFtpUpdateTransport transport;
        QCOMPARE(ErrorText(transport.reachable(ServerFor(peer))), QString());
        // reachable only opens a connection. An empty command list shows that no login or other
        // command was sent.
        QCOMPARE(peer.commands(), QStringList()); // nothing was said, no login tried
        UpdateServer closed = ServerFor(peer);
        closed.port = ClosedPort();
        const QString refused = ErrorText(transport.reachable(closed));
        QVERIFY2(refused.startsWith("Could not connect to the server ("), qPrintable(refused));
        // A host with a slash and an at sign is rejected with the same message as an empty host,
        // before any connection.
        closed.host = "127.0.0.1/evil@";
        QCOMPARE(ErrorText(transport.reachable(closed)), QString("The server address is not valid."));
        closed.host.clear();
        QCOMPARE(ErrorText(transport.reachable(closed)), QString("The server address is not valid."));
    }
};

QTEST_GUILESS_MAIN(TestFtpUpdateTransport)
#include "TestFtpUpdateTransport.moc"
