#include "net/LineDialogue.h"

#include <QTest>

using namespace kfm;

namespace {

const QString Account = "tech-account-31";
const QString Password = "Pa55-word-9917";

bool AnyVerb(const QByteArray&)
{
    return true;
}

bool OnlyQuitAndRcpt(const QByteArray& verb)
{
    return verb == "QUIT" || verb == "RCPT";
}

// A dialogue that records what it shows and each command it reports.
struct Recorded
{
    explicit Recorded(LineDialogue::Rules rules) : dialogue(std::move(rules), {Password}, {Account})
    {
        dialogue.status = [this](const QString& line) { shown << line; };
        dialogue.commandSent = [this](const QByteArray& verb) {
            commands << verb;
            lastAtHook << dialogue.lastCommand();
        };
    }
    void send(const QByteArray& line) { dialogue.sent(line.constData(), line.size()); }
    void receive(const QByteArray& bytes) { dialogue.received(bytes.constData(), bytes.size()); }

    LineDialogue dialogue;
    QStringList shown;
    QByteArrayList commands;
    QByteArrayList lastAtHook;
};

} // namespace

class TestLineDialogue : public QObject
{
    Q_OBJECT

private slots:
    // Replies come in pieces that ignore line ends; each line is shown once it is whole, without CR LF.
    void repliesAreShownLineByLine()
    {
        Recorded r({.isCommand = AnyVerb});
        r.receive("220 peer ready\r\n25");
        QCOMPARE(r.shown, QStringList{"220 peer ready"});
        r.receive("0-first\r\n250-sec");
        r.receive("ond\n250 last\r\n");
        QCOMPARE(r.shown, (QStringList{"220 peer ready", "250-first", "250-second", "250 last"}));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("keepFirst");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("first kept") << true << QByteArray("RCPT") << "550 no such user";
        QTest::newRow("last kept") << false << QByteArray("QUIT") << "421 closing";
    }

    // Only a final 4xx or 5xx line is a refusal, with the command it answered.
    void refusals()
    {
        QFETCH(bool, keepFirst);
        QFETCH(QByteArray, command);
        QFETCH(QString, refusal);
        Recorded r({.isCommand = AnyVerb, .keepFirstRefusal = keepFirst});
        r.send("MAIL FROM:<a@example.org>\r\n");
        r.receive("250 ok\r\n");
        QVERIFY(r.dialogue.refusedCommand().isEmpty());
        r.send("RCPT TO:<b@example.org>\r\n");
        r.receive("550-first line\r\n550 no such user\r\n");
        r.send("QUIT\r\n");
        r.receive("421 closing\r\n");
        QCOMPARE(r.dialogue.refusedCommand(), command);
        QCOMPARE(r.dialogue.refusal(), refusal);
    }

    void encryption_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArrayList>("sent");
        QTest::addColumn<QByteArrayList>("replies");
        QTest::addColumn<bool>("encrypted");

        const QByteArray starttls = "STARTTLS";
        const QByteArray auth = "AUTH";
        QTest::newRow("SMTP: a greeting is no consent")
            << starttls << QByteArray("220") << QByteArrayList{} << QByteArrayList{"220 peer ready"} << false;
        QTest::newRow("SMTP: 220 to STARTTLS") << starttls << QByteArray("220") << QByteArrayList{"EHLO", "STARTTLS"}
                                               << QByteArrayList{"250 hello", "220 go ahead"} << true;
        QTest::newRow("SMTP: STARTTLS refused")
            << starttls << QByteArray("220") << QByteArrayList{"STARTTLS"} << QByteArrayList{"454 not now"} << false;
        QTest::newRow("FTP: 234 to AUTH")
            << auth << QByteArray("234") << QByteArrayList{"AUTH TLS"} << QByteArrayList{"234 AUTH TLS ok"} << true;
        QTest::newRow("FTP: 234 to another command")
            << auth << QByteArray("234") << QByteArrayList{"USER x"} << QByteArrayList{"234 odd"} << false;
    }

    void encryption()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, code);
        QFETCH(QByteArrayList, sent);
        QFETCH(QByteArrayList, replies);
        QFETCH(bool, encrypted);
        Recorded r({.isCommand = AnyVerb, .encryptCommand = command, .encryptedCode = code});
        if (sent.isEmpty())
            r.receive(replies.first() + "\r\n");
        for (qsizetype i = 0; i < sent.size(); ++i) {
            r.send(sent[i] + "\r\n");
            r.receive(replies[i] + "\r\n");
        }
        QCOMPARE(r.dialogue.encrypted(), encrypted);
    }

    // A login travels on command lines (USER, PASS, AUTH PLAIN) and on lines of its own (AUTH LOGIN's
    // base64): none of it is shown or kept, only the verbs the rules take as commands.
    void sentLinesKeepOnlyTheVerb()
    {
        Recorded r({.isCommand = OnlyQuitAndRcpt});
        const QByteArray login = ('\0' + Account.toUtf8() + '\0' + Password.toUtf8()).toBase64();
        r.send("rcpt TO:<b@example.org>\r\n");
        r.send("AUTH PLAIN " + login + "\r\n");
        r.send(Password.toUtf8().toBase64() + "\r\n");
        r.send("PASS " + Password.toUtf8() + "\r\n");
        QCOMPARE(r.commands, QByteArrayList{"RCPT"});
        QCOMPARE(r.dialogue.lastCommand(), QByteArray("RCPT"));
        QVERIFY(r.shown.isEmpty());
        r.send("QUIT\r\n");
        QCOMPARE(r.commands, (QByteArrayList{"RCPT", "QUIT"}));
        // The hook sees the command already as the last one: a notice about it can rely on that.
        QCOMPARE(r.lastAtHook, (QByteArrayList{"RCPT", "QUIT"}));
    }

    // A server that echoes the login in its reply does not get it shown, nor into the refusal.
    void echoedLoginIsBlanked()
    {
        Recorded r({.isCommand = AnyVerb});
        r.send("PASS " + Password.toUtf8() + "\r\n");
        r.receive("530 Login incorrect for " + Account.toUtf8() + " with " + Password.toUtf8() + "\r\n");
        QCOMPARE(r.shown.size(), 1);
        for (const QString& text : {r.shown.first(), r.dialogue.refusal()}) {
            QVERIFY2(!text.contains(Password) && !text.contains(Account), qPrintable(text));
            QVERIFY2(text.startsWith("530 Login incorrect for "), qPrintable(text));
        }
        QCOMPARE(r.dialogue.refusedCommand(), QByteArray("PASS"));
    }
};

QTEST_GUILESS_MAIN(TestLineDialogue)
#include "TestLineDialogue.moc"
