/*
 * Tests the MailCompose helpers that need no server. FileMask and MatchesMask choose which folder
 * files are listed, and Body builds the CR LF message text from a MailPageState. Compose turns the
 * page, a tMailProfile, the PC name and a version into a MailMessage. MissingSetting names a
 * setting the message lacks, and RecipientItems labels the recipient choices. tMailProfile::load
 * is checked against an INI deployment file written to a temporary folder.
 */
#include "mail/MailCompose.h"
#include "mail/MailTestProfile.h"
#include "mail/MailTexts.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {} // namespace

class TestMailCompose : public QObject
{
    Q_OBJECT

private slots:
    void fileMask_data()
    {
        QTest::addColumn<bool>("setup");
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("listed");
        // The names cover a lower-case and an upper-case extension, a report file, a name ending
        // in kvpf without a dot, another type and a name with no extension.
        const QStringList names{"a.kvpf", "b.KVPF", "c.kvrf", "dkvpf", "e.txt", "README"};
        QTest::newRow("nothing ticked lists nothing") << false << false << false << QStringList{};
        QTest::newRow("setup: no dot needed") << true << false << false << QStringList{"a.kvpf", "b.KVPF", "dkvpf"};
        QTest::newRow("both Kelvor types")
            << true << true << false << QStringList{"a.kvpf", "b.KVPF", "c.kvrf", "dkvpf"};
        // The all-files mask lists every name, README included, although README has no dot.
        QTest::newRow("all files replaces the rest") << true << false << true << names;
    }
    void fileMask()
    {
        QFETCH(bool, setup);
        QFETCH(bool, report);
        QFETCH(bool, all);
        QFETCH(QStringList, listed);
        const QString mask = MailCompose::FileMask(setup, report, all);
        QStringList matched;
        const QStringList names{"a.kvpf", "b.KVPF", "c.kvrf", "dkvpf", "e.txt", "README"};
        for (const QString& name : names)
            if (MailCompose::MatchesMask(name, mask))
                matched.append(name);
        QCOMPARE(matched, listed);
    }

    void maskTexts()
    {
        // The setup and report mask starts with ';', an empty first pattern, and its patterns
        // carry no dot, which is why dkvpf matches.
        QCOMPARE(MailCompose::FileMask(true, true, false), QStringLiteral(";*kvpf;*kvrf"));
        QCOMPARE(MailCompose::FileMask(false, false, true), QStringLiteral("*.*"));
        QVERIFY(MailCompose::MatchesMask(QStringLiteral("REPORT.TXT"), texts::InitialFileMask));
        QVERIFY(!MailCompose::MatchesMask(QStringLiteral("setup.kvpf"), texts::InitialFileMask));
        // A mask of only ';' holds nothing but empty patterns, and these match no name.
        QVERIFY(!MailCompose::MatchesMask(QStringLiteral("anything"), QStringLiteral(";")));
    }

    void body_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("body");
        const QStringList two{"a.txt", "b.txt", "c.txt"};
        // Trace: the header line, then each ticked name in list order with CR LF, then two more CR
        // LF before Regards and the PC name.
        QTest::newRow("two ticked, no note")
            << two << QList<bool>{true, false, true} << QString()
            << "Attachment List :-\r\na.txt\r\nc.txt\r\n\r\n\r\nRegards\r\nSent from CRANE-PC";
        QTest::newRow("listed, none ticked") << two << QList<bool>{false, false, false} << QString()
                                             << "Attachment List :-\r\n\r\n\r\nRegards\r\nSent from CRANE-PC";
        // An empty list replaces the header with the no-file sentence, whereas the listed but
        // unticked files above still get the header with no names.
        QTest::newRow("empty list") << QStringList{} << QList<bool>{} << QString()
                                    << "No File selected as Attachment\r\n\r\n\r\nRegards\r\nSent from CRANE-PC";
        QTest::newRow("two-line note") << QStringList{} << QList<bool>{} << "first line\nsecond line"
                                       << "No File selected as Attachment\r\n\r\n\r\n-----[ Notes: ]-----\r\n"
                                          "first line\r\nsecond line\r\n\r\nRegards\r\nSent from CRANE-PC";
        // Trace: the note becomes one CR LF two CR LF with its final break kept, then a CR LF and
        // a blank line precede Regards, giving three CR LF in a row.
        QTest::newRow("note with CR LF and a final break kept as typed")
            << QStringList{"a.txt"} << QList<bool>{true} << "one\r\ntwo\n"
            << "Attachment List :-\r\na.txt\r\n\r\n\r\n-----[ Notes: ]-----\r\none\r\ntwo\r\n\r\n\r\nRegards\r\n"
               "Sent from CRANE-PC";
    }
    void body()
    {
        QFETCH(QStringList, listed);
        QFETCH(QList<bool>, ticked);
        QFETCH(QString, note);
        QFETCH(QString, body);
        // The fields are folder, listed names, a tick per name, recipient ticks and the note; the
        // PC name passed to Body appears after Sent from.
        MailPageState page{QStringLiteral("/stick/H3300DAT"), listed, ticked, {true, false}, note};
        QCOMPARE(MailCompose::Body(page, QStringLiteral("CRANE-PC")), body);
    }

    void composeFollowsThePage()
    {
        MailPageState page{
            QStringLiteral("/stick/H3300DAT"), {"a.txt", "b.txt", "c.txt"}, {false, true, true}, {true, true}, {}};
        // Ticks false, true, true pick b.txt and c.txt, and each attachment path is the page
        // folder, a slash and the name. Both recipients are ticked, so there are two To entries.
        // From takes the PC name and the profile's sender address, and the version goes into the
        // subject after V.
        const MailMessage m = MailCompose::Compose(page, DeskProfile(), QStringLiteral("CRANE-PC"), "1.0.1.39");
        QCOMPARE(m.subject, QStringLiteral("kelvor Data via Firmware Manager - [V1.0.1.39]"));
        QCOMPARE(m.to.size(), 2);
        QCOMPARE(m.to[0].address, QStringLiteral("sw@example.com"));
        QCOMPARE(m.to[1].displayName, QStringLiteral("Technical Desk"));
        QCOMPARE(m.from.displayName, QStringLiteral("CRANE-PC"));
        QCOMPARE(m.from.address, QStringLiteral("fieldpc@example.com"));
        QCOMPARE(m.attachments.size(), 2);
        QCOMPARE(m.attachments[0].name, QStringLiteral("b.txt"));
        QCOMPARE(m.attachments[1].path, QStringLiteral("/stick/H3300DAT/c.txt"));
        QVERIFY(MailCompose::MissingSetting(DeskProfile(), m).isEmpty());

        page.listedFiles.clear();
        page.ticked.clear();
        page.recipients = {false, true};
        // With no listed or ticked files, the subject says eMail instead of Data, and only the
        // ticked second recipient is addressed.
        const MailMessage none = MailCompose::Compose(page, DeskProfile(), QStringLiteral("CRANE-PC"), "1.0.1.39");
        QCOMPARE(none.subject, QStringLiteral("kelvor eMail via Firmware Manager - [V1.0.1.39]"));
        QCOMPARE(none.to.size(), 1);
        QCOMPARE(none.to[0].address, QStringLiteral("tech@example.com"));
        QVERIFY(none.attachments.isEmpty());
    }

    void headerFieldsCarryNoLineBreak()
    {
        tMailProfile p = DeskProfile();
        p.MailRecipients[0].displayName = QStringLiteral("Desk\r\nBcc: victim@example.com");
        MailPageState page{QStringLiteral("/f"), {"x\r\nBcc: y.txt"}, {true}, {true, false}, {}};
        const MailMessage m = MailCompose::Compose(page, p, QStringLiteral("PC\nX-Evil: 1"), "1.0.0.0");
        // CR and LF are checked in the recipient name, the sender name, the subject and the
        // attachment name, so that none of these texts can break a header line.
        for (const QString& field : {m.to[0].displayName, m.from.displayName, m.subject, m.attachments[0].name})
            QVERIFY2(!field.contains(u'\r') && !field.contains(u'\n'), qPrintable(field));
        // The breaks are dropped, not replaced: the text on either side of them is joined.
        QCOMPARE(m.to[0].displayName, QStringLiteral("DeskBcc: victim@example.com"));
    }

    void missingSettingsAreNamed()
    {
        MailPageState page{QStringLiteral("/f"), {}, {}, {true, false}, {}};
        tMailProfile p = DeskProfile();
        p.server.host.clear();
        // Recipient 0 is ticked, so an empty host is reported as Host and, separately, that
        // recipient's empty address as SoftwareAddress.
        QVERIFY(MailCompose::MissingSetting(p, MailCompose::Compose(page, p, "PC", "1")).contains("Host"));
        p = DeskProfile();
        p.MailRecipients[0].address.clear();
        QVERIFY(MailCompose::MissingSetting(p, MailCompose::Compose(page, p, "PC", "1")).contains("SoftwareAddress"));
    }

    void profileFromTheDeploymentFile_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("encryption");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<int>("expectedEncryption");
        QTest::addColumn<bool>("problem");
        const int required = int(MailEncryption::Required);
        // Defaults when the keys are absent: port 26 and encryption Required, with no problem
        // noted.
        QTest::newRow("defaults") << ""
                                  << "" << 26 << required << false;
        QTest::newRow("relaxed") << "587"
                                 << "starttls-if-offered" << 587 << int(MailEncryption::StartTlsIfOffered) << false;
        QTest::newRow("off") << "25"
                             << "None" << 25 << int(MailEncryption::None) << false;
        // An unrecognised encryption text, or a port above 65535, keeps the default and leaves a
        // non-empty problem text.
        QTest::newRow("unknown encryption stays required") << ""
                                                           << "tls" << 26 << required << true;
        QTest::newRow("bad port") << "70000"
                                  << "" << 26 << required << true;
    }
    void profileFromTheDeploymentFile()
    {
        QFETCH(QString, port);
        QFETCH(QString, encryption);
        QTemporaryDir dir;
        const QString path = dir.filePath("deploy.ini");
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.setValue("Mail/Host", "smtp.example.com");
            ini.setValue("Mail/Password", " secret with blanks ");
            ini.setValue("Mail/TechnicalName", "Technical Desk");
            if (!port.isEmpty())
                ini.setValue("Mail/Port", port);
            if (!encryption.isEmpty())
                ini.setValue("Mail/Encryption", encryption);
        }
        const tMailProfile p = tMailProfile::load(path);
        QCOMPARE(p.server.host, QStringLiteral("smtp.example.com"));
        // The password keeps its leading and trailing blanks, so load does not trim it.
        QCOMPARE(p.server.password, QStringLiteral(" secret with blanks "));
        // TechnicalName fills recipient index 1, the slot of the profile's second recipient.
        QCOMPARE(p.MailRecipients[1].displayName, QStringLiteral("Technical Desk"));
        QTEST(p.server.port, "expectedPort");
        QTEST(int(p.server.encryption), "expectedEncryption");
        QTEST(!p.problem.isEmpty(), "problem");
    }

    void recipientItems()
    {
        tMailProfile p = DeskProfile();
        QCOMPARE(MailCompose::RecipientItems(p),
                 (QStringList{"Software Desk (Software)", "Technical Desk (Technical)"}));
        // A recipient with no settings is labelled Not configured, still followed by its role in
        // brackets.
        p.MailRecipients[1] = {};
        QCOMPARE(MailCompose::RecipientItems(p).at(1), QStringLiteral("Not configured (Technical)"));
    }
};

QTEST_GUILESS_MAIN(TestMailCompose)
#include "TestMailCompose.moc"
