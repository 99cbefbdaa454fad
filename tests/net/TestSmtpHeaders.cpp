/*
 * Checks that subjects, display names and attachment names come through a real send intact, as a
 * mail reader decodes them. Each data row builds a message and sends it through Send to a local
 * SmtpPeer, with no TLS and no login. The test then compares the JSON the peer reports from its
 * parsing. Non-ASCII text, specials, text that looks like an encoded word and long text must come
 * back unchanged, while CR and LF are dropped. Attachment names are checked both in full and as
 * the ASCII fallback a reader without RFC 2231 shows.
 */
#include "SmtpSend.h"

#include <QJsonArray>

using namespace kfm;
using namespace kfm::test;

namespace {

// Returns true only when each UTF-16 unit lies in 0x20..0x7e. Control characters such as CR fail,
// and empty text passes.
bool IsPrintableAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

} // namespace

// The header texts and attachment names of a sent mail, as a mail reader decodes them: through the
// transport to the real peer, whose Python email package reads them back.
class TestSmtpHeaders : public QObject
{
    Q_OBJECT

private slots:
    void headerTextSurvives_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expectedSubject");
        QTest::addColumn<QString>("expectedName");

        QTest::newRow("plain") << "Service report"
                               << "Max Mustermann"
                               << "Service report"
                               << "Max Mustermann";
        QTest::newRow("umlauts and signs") << "Prüfbericht – Größe ✓ 🏗"
                                           << "Jörg Übel"
                                           << "Prüfbericht – Größe ✓ 🏗"
                                           << "Jörg Übel";
        // 17 characters repeated 12 times plus "Ende" gives 208 characters. That is longer than
        // one header line, so the text must be split into several encoded words and rejoined
        // without added spaces.
        const QString longText = QString("Größenänderung ✓ ").repeated(12) + "Ende";
        QTest::newRow("long, cut into several words") << longText << longText << longText << longText;
        QTest::newRow("specials in the name") << "a (b) <c>"
                                              << "Mustermann, Max \"MM\" (Service) \\"
                                              << "a (b) <c>"
                                              << "Mustermann, Max \"MM\" (Service) \\";
        // Text shaped like an encoded word must come back literally, not decoded by the reader.
        QTest::newRow("looks like an encoded word") << "=?UTF-8?B?SGk=?="
                                                    << "=?UTF-8?Q?x?="
                                                    << "=?UTF-8?B?SGk=?="
                                                    << "=?UTF-8?Q?x?=";
        // CR and LF are removed and nothing else, so the parts join directly and no Bcc or X-Evil
        // header can appear.
        QTest::newRow("line breaks cannot add a header") << "Hi\r\nBcc: evil@example.org"
                                                         << "Max\r\nX-Evil: 1"
                                                         << "HiBcc: evil@example.org"
                                                         << "MaxX-Evil: 1";
    }

    void headerTextSurvives()
    {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        QFETCH(QString, expectedSubject);
        QFETCH(QString, expectedName);
        SmtpPeer peer({.tls = false});
        REQUIRE_PEER(peer);
        MailServer server = ServerFor(peer, MailEncryption::None);
        // An empty user name sends without a login. The same name is set as both sender and
        // recipient display name, and rcpt_tos confirms the envelope holds only the address.
        server.userName.clear();
        MailMessage message = Message(subject);
        message.from.displayName = name;
        message.to = {{name, "joerg@example.org"}};

        QCOMPARE(Send(server, message).error, QString());
        const QList<QJsonObject> mails = peer.waitForMessages(1);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0]["subject"].toString(), expectedSubject);
        QCOMPARE(mails[0]["from"]["name"].toString(), expectedName);
        QCOMPARE(mails[0]["to"][0]["name"].toString(), expectedName);
        QCOMPARE(mails[0]["rcpt_tos"].toArray(), QJsonArray({"joerg@example.org"}));
    }

    void attachmentNameSurvives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // In the fallback each non-ASCII character becomes one underscore. "Bericht_Größe_ü" gives
        // "Bericht_Gr__e__", and the emoji, though two UTF-16 units, gives a single "_".
        QTest::addColumn<QString>("fallback"); // what a reader without RFC 2231 shows

        QTest::newRow("plain") << "report.txt"
                               << "report.txt"
                               << "report.txt";
        QTest::newRow("umlauts") << "Bericht_Größe_ü.txt"
                                 << "Bericht_Größe_ü.txt"
                                 << "Bericht_Gr__e__.txt";
        QTest::newRow("quotes and backslash") << "say \"hi\" \\ now.txt"
                                              << "say \"hi\" \\ now.txt"
                                              << "say \"hi\" \\ now.txt";
        // Semicolons, equals signs and quotes inside the name must not be read as further
        // parameters.
        QTest::newRow("parameter syntax") << "a;b=c; filename=\"x\".txt"
                                          << "a;b=c; filename=\"x\".txt"
                                          << "a;b=c; filename=\"x\".txt";
        // Percent, star and apostrophe have their own meaning in RFC 2231 parameters, so they must
        // be escaped and come back as written.
        QTest::newRow("percent, star, quote") << "100%*'.txt"
                                              << "100%*'.txt"
                                              << "100%*'.txt";
        QTest::newRow("emoji") << "Kran 🏗.bin"
                               << "Kran 🏗.bin"
                               << "Kran _.bin";
        QTest::newRow("looks like an encoded word") << "=?UTF-8?B?SGk=?=.txt"
                                                    << "=?UTF-8?B?SGk=?=.txt"
                                                    << "=?UTF-8?B?SGk=?=.txt";
        // "Größe_" 40 times plus ".txt" is 244 characters, which forces the name into several
        // continuation parameters.
        const QString longName = QString("Größe_").repeated(40) + ".txt";
        QTest::newRow("long, in continuations") << longName << longName << QString("Gr__e_").repeated(40) + ".txt";
        QTest::newRow("line breaks") << "two\r\nlines.txt"
                                     << "twolines.txt"
                                     << "twolines.txt";
    }

    void attachmentNameSurvives()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, fallback);
        SmtpPeer peer({.tls = false});
        REQUIRE_PEER(peer);
        MailServer server = ServerFor(peer, MailEncryption::None);
        server.userName.clear();
        QTemporaryDir dir;
        MailMessage message = Message();
        // The file on disk is called file.bin, but the given name is the one that must reach the
        // reader.
        message.attachments = {{WriteFile(dir, "file.bin", "payload"), name}};

        QCOMPARE(Send(server, message).error, QString());
        const QList<QJsonObject> mails = peer.waitForMessages(1);
        QCOMPARE(mails.size(), 1);
        const QJsonArray attachments = mails[0]["attachments"].toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments[0]["filename"].toString(), expected);
        QCOMPARE(attachments[0]["filename_fallback"].toString(), fallback);
        // Besides matching the expected row, the fallback must be plain printable ASCII.
        QVERIFY(IsPrintableAscii(attachments[0]["filename_fallback"].toString()));
        QCOMPARE(Bytes(attachments[0]["data_b64"]), QByteArray("payload"));
    }
};

QTEST_GUILESS_MAIN(TestSmtpHeaders)
#include "TestSmtpHeaders.moc"
