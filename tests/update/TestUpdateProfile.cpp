/*
 * Checks how the [Update] section of a deployment INI file becomes an update profile and then the
 * settings of an update run. Each case writes the INI text to a temporary file, loads it through
 * QSettings and compares the parsed server fields, public key and problem text. It covers a full
 * section, the defaults when the section is absent, and malformed values that must produce a
 * problem message and pass it on as the run's setup problem.
 */
#include "update/UpdateSettings.h"
#include "update/UpdateSignature.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kfm;

namespace {

// Writes the INI bytes to a file in a temporary folder and parses it with QSettings. The profile
// is returned by value, so it stays usable after the folder is deleted when this function returns.
tUpdateProfile Load(const QByteArray& ini)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("deploy.ini"));
    file.open(QIODevice::WriteOnly);
    file.write(ini);
    // Closing flushes the bytes, so QSettings reads the whole text.
    file.close();
    QSettings settings(file.fileName(), QSettings::IniFormat);
    return tUpdateProfile::load(settings);
}

} // namespace

class TestUpdateProfile : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyOfTheSection()
    {
        // A freshly generated pair gives a valid Base64 public key for the PublicKey line.
        const UpdateSignature::KeyPair test = UpdateSignature::Generate();
        // The blank after the host must be trimmed. The quoted password must keep its leading and
        // trailing blanks.
        const tUpdateProfile p =
            Load("[Update]\nHost = updates.kelvor.example \nPort=2121\nUserName=kfm\nPassword=\" pass word \"\n"
                 "Encryption=If-Offered\nCaFile=/etc/kfm/ca.pem\nFolder=releases/systemfw\nPublicKey=" +
                 test.publicKey.toBase64() + "\n");
        QCOMPARE(p.problem, QString());
        QCOMPARE(p.server.host, QString("updates.kelvor.example"));
        QCOMPARE(p.server.port, 2121);
        QCOMPARE(p.server.userName, QString("kfm"));
        QCOMPARE(p.server.password, QString(" pass word ")); // a password keeps its blanks
        QCOMPARE(p.server.encryption, UpdateEncryption::IfOffered);
        QCOMPARE(p.server.caFile, QString("/etc/kfm/ca.pem"));
        QCOMPARE(p.server.folder, QString("releases/systemfw"));
        QCOMPARE(p.publicKey, test.publicKey);
        // The profile's key becomes the key the run trusts.
        QCOMPARE(UpdateSettingsFor(p, "/opt/kfm/").trustedKey, test.publicKey);
        // The trailing slash of the given folder is dropped: "/opt/kfm/" becomes "/opt/kfm".
        QCOMPARE(UpdateSettingsFor(p, "/opt/kfm/").installFolder, QString("/opt/kfm"));
    }

    void defaultsWithoutTheSection()
    {
        const tUpdateProfile p = Load("[Mail]\nHost=mail.example\n");
        QCOMPARE(p.problem, QString());
        QCOMPARE(p.server.host, QString());
        // Without the section, the port is 21, encryption is required and the folder is
        // "systemfw".
        QCOMPARE(p.server.port, 21);
        QCOMPARE(p.server.encryption, UpdateEncryption::Required);
        QCOMPARE(p.server.folder, QString("systemfw"));
        QVERIFY(p.publicKey.isEmpty());
        // The key given to the build is the one trusted.
        QCOMPARE(UpdateSettingsFor(p, {}).trustedKey,
                 UpdateSignature::PublicKeyFromText(QStringLiteral(KFM_EXPECTED_BUILTIN_KEY)).value_or(QByteArray()));
        // With no PublicKey in the profile, the key built into the program is trusted.
        QCOMPARE(UpdateSettingsFor(p, {}).trustedKey, BuiltInUpdateKey());
    }

    void problems_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("problem");
        QTest::newRow("port") << QByteArray("[Update]\nPort=ftp\n") << "[Update] Port=ftp is not a port number";
        // Zero is refused like a non-number, so only a positive port passes.
        QTest::newRow("port zero") << QByteArray("[Update]\nPort=0\n") << "[Update] Port=0 is not a port number";
        QTest::newRow("encryption") << QByteArray("[Update]\nEncryption=starttls\n")
                                    << "[Update] Encryption=starttls is not one of required, if-offered, none";
        QTest::newRow("key") << QByteArray("[Update]\nPublicKey=abc\n") << "[Update] PublicKey is not a public key";
    }
    void problems()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, problem);
        const tUpdateProfile p = Load(ini);
        // startsWith lets the problem text carry more after the expected start.
        QVERIFY2(p.problem.startsWith(problem), qPrintable(p.problem));
        // The parse problem is not dropped; it reaches the run settings unchanged.
        QCOMPARE(UpdateSettingsFor(p, {}).setupProblem, p.problem);
    }
};

QTEST_GUILESS_MAIN(TestUpdateProfile)
#include "TestUpdateProfile.moc"
