/*
 * Tests WithoutSecrets, which replaces passwords and account names in a text with ***. The rows
 * show two rules. A password is blanked wherever it occurs, even inside a word, regardless of
 * case. An account is blanked only where it stands alone, and is kept where it is part of a longer
 * word, a path folder, a file name or a longer address. The last test checks that, of two
 * overlapping secrets, the longer one goes in one piece.
 */
#include "shell/WithoutSecrets.h"

#include <QTest>

using namespace kfm;

class TestWithoutSecrets : public QObject
{
    Q_OBJECT

private slots:
    void blanksSecretsEverywhereAndAccountsWhereTheyStandAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("expected");

        // The password follows = with no space and is still blanked. The account u does not occur,
        // so nothing else changes.
        QTest::newRow("password inside a word") << "530 badpw=Xy7secret!"
                                                << "Xy7secret!"
                                                << "u"
                                                << "530 badpw=***";
        // Matching ignores case: the lowercase password blanks the uppercase text. The empty
        // account must blank nothing.
        QTest::newRow("password in another case") << "echo XY7SECRET"
                                                  << "xy7secret"
                                                  << ""
                                                  << "echo ***";
        // The one-letter account u occurs inside Unpacking, linux and gz, but only inside words,
        // so the text stays whole.
        QTest::newRow("short account inside words") << "Unpacking pkg-linux-x86_64.tar.gz"
                                                    << "pw"
                                                    << "u"
                                                    << "Unpacking pkg-linux-x86_64.tar.gz";
        // Slashes on both sides do not count as standing alone, so the path is kept unchanged.
        QTest::newRow("account as a folder of a path") << "/home/tech/upd/KelvorFirmwareManager.update-9.9.9.9"
                                                       << "pw"
                                                       << "upd"
                                                       << "/home/tech/upd/KelvorFirmwareManager.update-9.9.9.9";
        QTest::newRow("account as a Windows folder") << R"(C:\Users\upd\AppData)"
                                                     << "pw"
                                                     << "upd"
                                                     << R"(C:\Users\upd\AppData)";
        // A dot followed by more name characters counts as part of a file name.
        QTest::newRow("account as a file name") << "upd.tar.gz was fetched"
                                                << "pw"
                                                << "upd"
                                                << "upd.tar.gz was fetched";
        QTest::newRow("server quoting the login") << "530 Login incorrect for u with password pw."
                                                  << "pw"
                                                  << "u"
                                                  << "530 Login incorrect for *** with password ***.";
        // A dot at the very end counts as the end of a sentence here, unlike the dot in
        // upd.tar.gz.
        QTest::newRow("login at the end of a sentence") << "User upd refused."
                                                        << ""
                                                        << "upd"
                                                        << "User *** refused.";
        // Accounts ignore case too: Tech1 in quotes and tech1 in brackets are both blanked.
        QTest::newRow("login in quotes and after =") << "user=\"Tech1\" (tech1)"
                                                     << ""
                                                     << "tech1"
                                                     << "user=\"***\" (***)";
        // Plus signs and dots belong to the account, and the whole address is blanked.
        QTest::newRow("mail account as the login") << "535 auth failed for desk+kelvor.example"
                                                   << ""
                                                   << "desk+kelvor.example"
                                                   << "535 auth failed for ***";
        // The account is only the start of a longer address, which continues with .org, so it is
        // left alone.
        QTest::newRow("mail account inside a longer address") << "sent to desk+kelvor.example.org"
                                                              << ""
                                                              << "desk+kelvor.example"
                                                              << "sent to desk+kelvor.example.org";
        // Dots, stars and brackets in an account are matched as plain characters, not as pattern
        // syntax.
        QTest::newRow("account with characters that mean something to a pattern") << "login a.b*c(d refused"
                                                                                  << ""
                                                                                  << "a.b*c(d"
                                                                                  << "login *** refused";
    }

    void blanksSecretsEverywhereAndAccountsWhereTheyStandAlone()
    {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, account);
        QFETCH(QString, expected);
        QCOMPARE(WithoutSecrets(text, {password}, {account}), expected);
    }

    void longerSecretGoesWhole()
    {
        // Blanking abc alone would leave ***123xyz; the expected text shows the longer secret
        // removed whole.
        QCOMPARE(WithoutSecrets("token abc123xyz", {"abc", "abc123xyz"}), QString("token ***"));
    }
};

QTEST_APPLESS_MAIN(TestWithoutSecrets)
#include "TestWithoutSecrets.moc"
