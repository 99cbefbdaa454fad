#include "CliRun.h"
#include "fakes/FakeDialogs.h"
#include "mail/MailPage.h"
#include "net/SmtpTransport.h"
#include "peers/SmtpPeer.h"
#include "platform/Folders.h"
#include "shell/BuildInfo.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

const QString Account = QStringLiteral("desk+kelvor.example");
const QString Password = QStringLiteral("pw-4711x");

// A folder as a stick leaves it, and the deployment file that points at the peer.
struct MailSetup
{
    // Declared before folder and config, because their initializers call dir.filePath and members
    // are initialized in declaration order.
    QTemporaryDir dir;
    QString folder = dir.filePath("H3300DAT");
    QString config = dir.filePath("deploy.ini");

    explicit MailSetup(const SmtpPeer& peer)
    {
        QDir().mkpath(folder);
        // A non-ASCII file name and bytes holding NUL and 0xFF check that names and binary content
        // go through unchanged.
        const QList<QPair<QString, QByteArray>> files{{"LOG0001.TXT", "first log\r\n"},
                                                      {"Größe_ü.txt", QByteArray("\x00\x01\xff", 3)},
                                                      {"crane.kvpf", "Parameters\r\n"}};
        for (const auto& [name, bytes] : files) {
            QFile f(QDir(folder).filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("Mail/Host", "127.0.0.1");
        // The port is the one the peer reports, so each test's file points at its own peer.
        ini.setValue("Mail/Port", peer.port());
        ini.setValue("Mail/UserName", Account);
        ini.setValue("Mail/Password", Password);
        ini.setValue("Mail/SenderAddress", "fieldpc@kelvor.example");
        ini.setValue("Mail/SoftwareName", "Software Desk");
        ini.setValue("Mail/SoftwareAddress", "sw@kelvor.example");
        ini.setValue("Mail/TechnicalName", "Technical Desk");
        ini.setValue("Mail/TechnicalAddress", "tech@kelvor.example");
        ini.setValue("Mail/CaFile", peer.caFile());
    }
    void set(const QString& key, const QVariant& value)
    {
        // Opens the file afresh so one key can be changed between runs of the command.
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue(key, value);
    }
};

QJsonObject WithoutTransportFields(QJsonObject message)
{
    // date and message_id differ between any two sends, so they are dropped before two messages
    // are compared.
    for (const char* key : {"date", "message_id"})
        message.remove(key);
    return message;
}

} // namespace

class TestKelvorFwmMail : public QObject
{
    Q_OBJECT

private slots:
    // A missing peer fails the whole test case here instead of skipping it.
    void initTestCase() { QVERIFY2(SmtpPeer::unavailable().isEmpty(), qPrintable(SmtpPeer::unavailable())); }

    // The same choices on the page and on the command line make the same mail.
    void sameMailAsTheWindow()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        MailSetup setup(peer);
        const QString note = QStringLiteral("Crane 7 stops at 40%\nplease check");

        const CliRun run = RunFwm({"send-mail", "--folder", setup.folder, "--tick", "LOG0001.TXT", "--tick",
                                   "Größe_ü.txt", "--to", "both", "--note", note, "--config", setup.config});
        QVERIFY2(run.exitCode == 0 && !run.crashed, run.err.constData());
        // SkipEmptyParts drops the empty piece after the final newline, so last() is the last
        // printed line.
        const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        // The first status line carries the server's 220 greeting.
        QVERIFY(lines.first().startsWith("Status: 220"));
        QCOMPARE(lines.last(), QStringLiteral("Mail sent to Software Desk, Technical Desk"));
        // Neither the password nor the account name may appear in what the command prints.
        QVERIFY(!run.out.contains(Password.toUtf8()) && !run.out.contains(Account.toUtf8()));

        FakeDialogs dialogs;
        // The page reads the same deploy.ini and sends through CurlSmtpTransport.
        MailPage page(dialogs, tMailProfile::load(setup.config),
                      {Folders::computerName(), QString::fromLatin1(FileVersion), {}, {}});
        page.setTransport(std::make_shared<CurlSmtpTransport>());
        page.activate(setup.folder);
        page.files.setTicked(page.files.files().indexOf("LOG0001.TXT"), true);
        page.files.setTicked(page.files.files().indexOf("Größe_ü.txt"), true);
        // Checkbox rows 0 and 1 are ticked together, the page's counterpart of --to both.
        page.MailRecipientListCGCheckBoxClick(0, true);
        page.MailRecipientListCGCheckBoxClick(1, true);
        page.setNote(note);
        page.SendMailGBClick();
        // An empty list means the page showed no dialog during the send.
        QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join('|')));

        const QList<QJsonObject> mails = peer.waitForMessages(2);
        QCOMPARE(mails.size(), 2);
        QCOMPARE(WithoutTransportFields(mails[0]), WithoutTransportFields(mails[1]));
        const QJsonObject& m = mails[0];
        QCOMPARE(m["rcpt_tos"].toArray().size(), 2);
        QCOMPARE(m["subject"].toString(), "kelvor Data via Firmware Manager - [V" + QString(FileVersion) + "]");
        QCOMPARE(m["auth_user"].toString(), Account);
        const QByteArray body = QByteArray::fromBase64(m["body_b64"].toString().toLatin1());
        // The body lists Größe_ü.txt before LOG0001.TXT, although the command ticked them the
        // other way round, and the note's lone LF arrives as CRLF.
        QCOMPARE(QString::fromUtf8(body),
                 "Attachment List :-\r\nGröße_ü.txt\r\nLOG0001.TXT\r\n\r\n\r\n-----[ Notes: ]-----\r\n"
                 "Crane 7 stops at 40%\r\nplease check\r\n\r\nRegards\r\nSent from " +
                     Folders::computerName());
        const QJsonArray attachments = m["attachments"].toArray();
        QCOMPARE(attachments.size(), 2);
        QCOMPARE(attachments.at(0)["filename"].toString(), QStringLiteral("Größe_ü.txt"));
        // The binary attachment must arrive byte for byte.
        QCOMPARE(QByteArray::fromBase64(attachments.at(0)["data_b64"].toString().toLatin1()),
                 QByteArray("\x00\x01\xff", 3));
    }

    void typesChooseTheListAndTicksMustBeInIt()
    {
        SmtpPeer peer({.user = Account, .password = Password});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        MailSetup setup(peer);
        // The first mask lists text files only: the setup file cannot be ticked without --types.
        CliRun run = RunFwm({"send-mail", "--folder", setup.folder, "--tick", "crane.kvpf", "--to", "software",
                             "--config", setup.config});
        // Exit 1 with the file name in the error, because the tick names a file outside the list
        // the default mask builds.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("crane.kvpf"));
        run = RunFwm({"send-mail", "--folder", setup.folder, "--types", "setup", "--tick", "crane.kvpf", "--to",
                      "technical", "--config", setup.config});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QList<QJsonObject> mails = peer.waitForMessages(1);
        QCOMPARE(mails.size(), 1);
        // --to technical sends to the technical address only.
        QCOMPARE(mails[0]["rcpt_tos"].toArray(), QJsonArray{"tech@kelvor.example"});
        QCOMPARE(mails[0]["attachments"].toArray().at(0)["filename"].toString(), QStringLiteral("crane.kvpf"));
    }

    // A log that was empty when the send began and filled up before its data went out must not arrive
    // empty under a "Mail sent".
    void anEmptyLogThatGrowsIsNotSent()
    {
        QTemporaryDir logs;
        const QString log = logs.filePath("log.txt");
        QVERIFY(QFile(log).open(QIODevice::WriteOnly));
        // The peer grows the empty log to 5000 bytes once DATA arrives, after the command has
        // already taken the file.
        SmtpPeer peer({.user = Account, .password = Password, .resizeOnData = log, .resizeTo = 5000});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        MailSetup setup(peer);

        const CliRun run = RunFwm(
            {"send-mail", "--folder", logs.path(), "--tick", "log.txt", "--to", "software", "--config", setup.config});
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        const QString err = QString::fromUtf8(run.err);
        const QString why = "The attachment log.txt changed in size while the mail was sent (%1).";
        QVERIFY2(err.startsWith("kelvor-fwm: Mail not sent: " + why.arg(QDir::toNativeSeparators(log))),
                 qPrintable(err));
        QVERIFY2(!run.out.contains("Mail sent"), run.out.constData());
        // The command got as far as DATA, so the size check failed while the data was going out,
        // not before connecting.
        QVERIFY(peer.commands().contains("DATA"));
        QCOMPARE(QFileInfo(log).size(), 5000);
        // The peer reports messages in order: with the next one in, an empty one would be there first.
        const CliRun next = RunFwm(
            {"send-mail", "--folder", logs.path(), "--to", "software", "--note", "next", "--config", setup.config});
        QVERIFY2(next.exitCode == 0, next.err.constData());
        const QList<QJsonObject> mails = peer.waitForMessages(1);
        QCOMPARE(mails.size(), 1);
        QVERIFY(mails.first()["attachments"].toArray().isEmpty());
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown type") << QStringList{"--types", "setup,logs", "--to", "both"} << 2;
        QTest::newRow("unknown recipient") << QStringList{"--to", "everyone"} << 2;
        QTest::newRow("no recipient") << QStringList{} << 2;
        QTest::newRow("note twice") << QStringList{"--to", "both", "--note", "a", "--note-file", "b"} << 2;
        // A missing config file exits with 1, while the malformed command lines above exit with 2.
        QTest::newRow("missing config file") << QStringList{"--to", "both", "--config", "/nonexistent/deploy.ini"} << 1;
    }
    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QTemporaryDir dir;
        const CliRun run = RunFwm(QStringList{"send-mail", "--folder", dir.path()} + arguments);
        QCOMPARE(run.exitCode, status);
        // Every error is reported as a single line on stderr.
        QCOMPARE(run.err.count('\n'), 1);
    }

    // Without STARTTLS on offer the default settings send nothing, and the login never leaves.
    void refusesAServerWithoutEncryption()
    {
        SmtpPeer peer({.tls = false, .user = Account, .password = Password});
        QVERIFY2(peer.started(), qPrintable(peer.error()));
        MailSetup setup(peer);
        const CliRun run = RunFwm({"send-mail", "--folder", setup.folder, "--to", "both", "--config", setup.config});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.startsWith("kelvor-fwm: Mail not sent"));
        QVERIFY(peer.messages().isEmpty());
        // No AUTH command means the credentials never left the machine.
        QVERIFY(!peer.commands().contains("AUTH"));

        // Relaxes encryption so an unencrypted server is accepted, and the status line must then
        // say so.
        setup.set("Mail/Encryption", "starttls-if-offered");
        const CliRun relaxed =
            RunFwm({"send-mail", "--folder", setup.folder, "--to", "both", "--config", setup.config});
        QVERIFY2(relaxed.exitCode == 0, relaxed.err.constData());
        QVERIFY(relaxed.out.contains("Status: Encryption not required"));
        QCOMPARE(peer.waitForMessages(1).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKelvorFwmMail)
#include "TestKelvorFwmMail.moc"
