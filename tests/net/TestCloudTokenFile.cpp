/*
 * Tests the file that stores the cloud sign-in tokens, and the keychain-or-file store that falls
 * back on it. Each test works under a QTemporaryDir and checks that a saved or loaded file ends
 * with mode 0600 on POSIX systems. It also checks which texts decode accepts, and that a refused
 * save keeps the earlier file. initTestCase points the D-Bus session bus at a socket path that
 * does not exist and drops DISPLAY before any test runs. On non-Windows systems keychainSaysWhyNot
 * checks that the keychain then reports Unavailable, so the file fallback is the path these tests
 * exercise.
 */
#include "net/CloudTokenFile.h"
#include "net/CloudTokenKeychain.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kfm;

namespace {

// Masks st_mode with 07777 so the file-type bits drop out and only permission and set-id bits are
// compared. A regular file kept for its owner then equals 0600. A failed stat gives mode_t(-1),
// which never equals 0600.
mode_t ModeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// Only its owner may read or write the file. Windows keeps a user's profile folders to that user and
// gives a file no mode bits of its own, so there the check is the folder's, not this test's.
#ifdef Q_OS_WIN
#define COMPARE_USER_ONLY(path) (void)(path)
#else
// Compares the whole permission set, so any group or other bit, or a set-id bit, fails the test.
#define COMPARE_USER_ONLY(path) QCOMPARE(ModeOf(path), mode_t(0600))
#endif

// The expiry carries milliseconds, so a round trip through the file has to keep them for
// CompareTokens to find the times equal.
CloudTokens Sample()
{
    return {"sl.access-token-8841", QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9, 120), Qt::UTC), "refresh-token-2290"};
}

// Tests keep their tokens apart from the program's own entry.
const QString TestEntry = QStringLiteral("KLV_DropBox-tokenfile-test");

// Compares field by field, so a failure names the one field that came back different.
void CompareTokens(const CloudTokens& got, const CloudTokens& want)
{
    QCOMPARE(got.accessToken, want.accessToken);
    QCOMPARE(got.accessExpires, want.accessExpires);
    QCOMPARE(got.refreshToken, want.refreshToken);
}

} // namespace

class TestCloudTokenFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other test, and the environment changes last for the whole process.
    // Test mode makes QStandardPaths answer with test locations, so defaultPath never points into
    // the user's own config folder.
    void initTestCase()
    {
        // No secret service here, whatever the machine runs: the tests must never touch the user's
        // keyring, and the fallback is what they check.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kfm-test-bus");
        qunsetenv("DISPLAY");
        QStandardPaths::setTestModeEnabled(true);
    }

    void savesForTheUserOnly_data()
    {
        QTest::addColumn<int>("oldMode"); // of a file already there; 0: none
        QTest::newRow("new file") << 0;
        QTest::newRow("older file readable by all") << 0644;
        QTest::newRow("older file writable by the group") << 0664;
    }

    // In the "new file" row the config subfolder does not exist yet, so save has to create it. In
    // the other rows a looser file is already there, and save has to narrow it to 0600 rather than
    // keep its old mode.
    void savesForTheUserOnly()
    {
        QFETCH(int, oldMode);
        QTemporaryDir dir;
        const QString path = dir.filePath("config/Kelvor/KelvorFirmwareManager-tokens.ini");
        if (oldMode != 0) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[KLV_DropBox]\nAccessToken=older\n");
            old.close();
            // chmod sets the old mode outright, since at creation the process umask decided it.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
        CloudTokenFile file(path);
        QCOMPARE(file.save(Sample()), QString());
        COMPARE_USER_ONLY(path);
        // Only the final name may be listed, so whatever file save wrote first must have been
        // renamed into place or removed.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()}); // no temporary file left beside it
        CloudTokens read;
        QVERIFY(CloudTokenFile(path).load(read));
        CompareTokens(read, Sample());
    }

    // A load, not only a save, tightens a file found at 0644 to 0600. encode writes exactly the
    // text that save would write.
    void loadingNarrowsALooseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tokens.ini");
        QFile loose(path);
        QVERIFY(loose.open(QIODevice::WriteOnly));
        loose.write(CloudTokenFile::encode(Sample()));
        loose.close();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        CloudTokens read;
        QVERIFY(CloudTokenFile(path).load(read));
        CompareTokens(read, Sample());
        COMPARE_USER_ONLY(path);
    }

    // Blanks around keys and values and CR LF line ends are trimmed. A section with only a refresh
    // token counts as found. Another section, or one whose values are all empty, counts as not
    // found.
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::newRow("as written") << CloudTokenFile::encode(Sample()) << true << Sample().accessToken
                                    << Sample().refreshToken;
        QTest::newRow("CR LF and blanks")
            << QByteArray("[KLV_DropBox]\r\n AccessToken = a1 \r\nRefreshToken=r1\r\n") << true << "a1"
            << "r1";
        QTest::newRow("refresh token only")
            << QByteArray("[KLV_DropBox]\nRefreshToken=r2\n") << true << QString() << "r2";
        QTest::newRow("another section") << QByteArray("[Other]\nAccessToken=a3\n") << false << QString() << QString();
        QTest::newRow("empty values") << QByteArray("[KLV_DropBox]\nAccessToken=\nRefreshToken=\n") << false
                                      << QString() << QString();
        QTest::newRow("empty file") << QByteArray() << false << QString() << QString();
    }

    void decodes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        // The "untouched" values show that decode writes nothing when it returns false, and sets
        // both tokens when it returns true.
        CloudTokens tokens{"untouched", {}, "untouched"};
        QCOMPARE(CloudTokenFile::decode(text, tokens), found);
        QCOMPARE(tokens.accessToken, found ? access : QString("untouched"));
        QCOMPARE(tokens.refreshToken, found ? refresh : QString("untouched"));
    }

    void refusesLineBreaksInATokenAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tokens.ini");
        CloudTokenFile file(path);
        QCOMPARE(file.save(Sample()), QString());
        // The access token carries a line break and a section header. save must refuse it, keep
        // every part of the token out of its error text, and leave the first save's file still
        // loading as Sample.
        const QString error = file.save({"sl.a\n[Other]", {}, "r"});
        QVERIFY2(error.contains("could not be saved"), qPrintable(error));
        QVERIFY2(!error.contains("sl.a"), qPrintable(error));
        CloudTokens read;
        QVERIFY(file.load(read));
        CompareTokens(read, Sample());
    }

    void defaultPathIsInTheUsersConfigFolder()
    {
        // The expected path is built from the same test-mode location rather than written out, so
        // it holds on any machine.
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                 "/Kelvor/KelvorFirmwareManager-tokens.ini";
        QCOMPARE(CloudTokenFile::defaultPath(), expected);
        QCOMPARE(CloudTokenFile().path(), expected);
    }

    void withoutSecretServiceTheFileServes()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows always has its credential store; credentialStoreKeepsTheTokens checks it");
#endif
        QTemporaryDir dir;
        CloudConfig config;
        config.tokenFile = dir.filePath("tokens.ini");
        CloudTokenKeychainOrFile store(config, 5000);
        CloudTokens read;
        // With neither keychain nor file holding anything yet, load returns false.
        QVERIFY(!store.load(read));
        QCOMPARE(store.save(Sample()), QString());
        QVERIFY(!store.inKeychain());
        COMPARE_USER_ONLY(config.tokenFile);
        QVERIFY(store.load(read));
        CompareTokens(read, Sample());
        // A second object, as in the next run, finds them too.
        CloudTokenKeychainOrFile next(config, 5000);
        CloudTokens again;
        QVERIFY(next.load(again));
        CompareTokens(again, Sample());
    }

#ifdef Q_OS_WIN
    void credentialStoreKeepsTheTokens()
    {
        // Only a scratch store may lose the entry: the wine prefix scripts/test-windows.sh makes.
        if (qEnvironmentVariable("KFM_SCRATCH_REGISTRY") != "1")
            QSKIP("KFM_SCRATCH_REGISTRY=1 is not set; this test would replace the user's stored tokens");
        QTemporaryDir dir;
        CloudConfig config;
        const QString programsEntry = config.tokenEntry;
        CloudTokens programs;
        // Reads the program's own entry first and keeps the outcome. The test then saves only
        // under TestEntry, and at the end it checks that both the outcome and, when it was Done,
        // the tokens are unchanged.
        const CloudTokenKeychain::Outcome programsBefore = CloudTokenKeychain(programsEntry, 5000).read(programs);
        config.tokenFile = dir.filePath("tokens.ini");
        config.tokenEntry = TestEntry;
        CloudTokenKeychainOrFile store(config, 5000);
        QCOMPARE(store.save(Sample()), QString());
        QVERIFY(store.inKeychain());
        // Once the keychain has taken the tokens, nothing is written at the configured file path.
        QVERIFY(!QFileInfo::exists(config.tokenFile));
        CloudTokenKeychainOrFile next(config, 5000);
        CloudTokens again;
        QVERIFY(next.load(again));
        QVERIFY(next.inKeychain());
        CompareTokens(again, Sample());
        // The program's own entry is as it was: the test's tokens went to the test's entry.
        CloudTokens programsAfter;
        QCOMPARE(CloudTokenKeychain(programsEntry, 5000).read(programsAfter), programsBefore);
        if (programsBefore == CloudTokenKeychain::Outcome::Done)
            CompareTokens(programsAfter, programs);
    }
#endif

    void keychainSaysWhyNot()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows always has its credential store");
#endif
        CloudTokenKeychain keychain(TestEntry, 5000);
        CloudTokens tokens;
        // This holds only because initTestCase hid the session bus.
        QCOMPARE(keychain.read(tokens), CloudTokenKeychain::Outcome::Unavailable);
        const QString error = keychain.save(Sample());
        QVERIFY2(!error.isEmpty(), "a keychain without a secret service said it stored the tokens");
        // Neither token may appear in the error text.
        QVERIFY2(!error.contains(Sample().accessToken) && !error.contains(Sample().refreshToken), qPrintable(error));
    }
};

QTEST_MAIN(TestCloudTokenFile)
#include "TestCloudTokenFile.moc"
