/*
 * Tests the text form of update descriptions and the key texts used to sign them. The Publisher
 * fixture writes signed descriptions; UpdateDescription::Parse reads one back into a version, key
 * id, package list and the exact signed text, and only verify then checks the signature against a
 * trusted public key. The data-driven tests list texts that Parse must refuse, each with a
 * fragment of the expected error, and ways a parsed file can fail verification. The last tests
 * cover reading public-key texts and secret-key files, and wiping a secret key.
 */
#include "UpdateFixtures.h"

#include <QTest>

using namespace kfm;
using namespace kfm::test;

namespace {

// 64 lower-case hex digits, the form a package line's SHA-256 must take; 63 digits or upper-case
// digits are refused below.
const QByteArray Hash(64, 'a');
// A key line with 16 hex digits after "key", the length the parser demands.
const QByteArray Key = "key 0123456789abcdef";
// A package line that parses: platform, file name, size 1000 and hash.
const QByteArray Linux = "package linux-x86_64 KFM-1.2.0.0-linux-x86_64.tar.gz 1000 " + Hash;

// A description of these lines with a signature line of the right form (not a valid signature).
QByteArray Described(const QByteArrayList& lines)
{
    // Lines are joined with newlines and the file ends with a newline. The signature line holds
    // base64 of 64 bytes, which is the length an Ed25519 signature needs.
    return lines.join('\n') + '\n' + "signature " + QByteArray(64, '\x01').toBase64() + '\n';
}

} // namespace

class TestUpdateDescription : public QObject
{
    Q_OBJECT

private slots:
    void signedDescriptionReadsBackAndVerifies()
    {
        const Publisher publisher;
        // Each package carries a raw 32-byte hash, which the description writes as 64 hex digits;
        // a parse that returns equal packages shows the round trip keeps all four fields.
        const QList<UpdatePackage> packages{
            {"linux-x86_64", "KFM-1.2.0.0-linux-x86_64.tar.gz", 18734112, QByteArray(32, '\x11')},
            {"windows-x86_64", "KFM-1.2.0.0-windows-x86_64.zip", 1, QByteArray(32, '\xfe')}};
        const QByteArray file = publisher.describe(Version("1.2.0.0"), packages);

        const UpdateDescription::Parsed parsed = UpdateDescription::Parse(file);
        QCOMPARE(parsed.error, QString());
        const UpdateDescription& d = parsed.description;
        QCOMPARE(d.version, Version("1.2.0.0"));
        QCOMPARE(d.packages, packages);
        // package() finds a package by platform and gives nothing back for a platform the file
        // does not list.
        QCOMPARE(*d.package("windows-x86_64"), packages[1]);
        QVERIFY(!d.package("linux-arm64"));
        QCOMPARE(d.keyId, UpdateSignature::KeyId(publisher.keys.publicKey));
        QCOMPARE(ErrorText(d.verify(publisher.keys.publicKey, *LinkedUpdatePackageTools())), QString());
        // The signed text is the file's own prefix, up to but not including the signature line, so
        // every byte before that line is covered by the signature.
        QVERIFY(file.startsWith(d.signedText));
        QVERIFY(file.mid(d.signedText.size()).startsWith("signature "));
    }

    void lineEndsOfWindowsAreRead()
    {
        const Publisher publisher;
        // Lines end in CR LF here, and the signature is made over exactly these bytes, so
        // verification must use the text as it was read.
        QByteArray text = "KelvorFirmwareManager update 1\r\nversion 2.0\r\nkey " +
                          UpdateSignature::KeyId(publisher.keys.publicKey).toHex() + "\r\n" + Linux + "\r\n";
        const QByteArray file =
            UpdateDescription::WithSignature(text, UpdateSignature::Sign(text, publisher.keys.secretKey));
        const UpdateDescription::Parsed parsed = UpdateDescription::Parse(file);
        QCOMPARE(parsed.error, QString());
        // A two-part version is read as four parts: 2.0 becomes 2.0.0.0.
        QCOMPARE(parsed.description.version, Version("2.0.0.0"));
        QCOMPARE(ErrorText(parsed.description.verify(publisher.keys.publicKey, *LinkedUpdatePackageTools())),
                 QString());
    }

    void refusedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QByteArray head = "KelvorFirmwareManager update 1";
        const QByteArray version = "version 1.2.0.0";
        // The first line must be the format head; any other first line is refused before the rest
        // is read.
        QTest::newRow("not a description")
            << Described({"[Update]", version, Key, Linux}) << "this is not an update description";
        // The number after the head is the format, and only format 1 is read.
        QTest::newRow("newer format") << Described({"KelvorFirmwareManager update 2", version, Key, Linux})
                                      << "of format 2; this program reads format 1";
        QTest::newRow("no signature") << (QByteArrayList{head, version, Key, Linux}.join('\n') + '\n')
                                      << "signature line is missing";
        // Base64 of 63 bytes is one byte short of a signature.
        QTest::newRow("short signature") << (QByteArrayList{head, version, Key, Linux}.join('\n') + "\nsignature " +
                                             QByteArray(63, 'x').toBase64() + '\n')
                                         << "does not hold one Ed25519 signature";
        // A package line placed after the signature line gives the same error as a short
        // signature.
        QTest::newRow("text after the signature")
            << (Described({head, version, Key, Linux}) + "package windows-x86_64 x.zip 1 " + Hash + '\n')
            << "does not hold one Ed25519 signature";
        QTest::newRow("no version") << Described({head, Key, Linux}) << "the version is missing";
        QTest::newRow("two versions") << Described({head, version, version, Key, Linux}) << "line 3: a second version";
        QTest::newRow("bad version") << Described({head, "version 1.2.x", Key, Linux}) << "line 2: the version is not";
        QTest::newRow("no key") << Described({head, version, Linux}) << "the key line is missing";
        QTest::newRow("short key") << Described({head, version, "key 0123", Linux}) << "not 16 hex digits";
        QTest::newRow("no package") << Described({head, version, Key}) << "no package is named";
        QTest::newRow("two packages, one platform")
            << Described({head, version, Key, Linux, Linux}) << "line 5: a second package for linux-x86_64";
        QTest::newRow("unknown line") << Described({head, version, Key, Linux, "run /bin/sh"})
                                      << "line 5: \"run\" is not a line";
        QTest::newRow("size not a number")
            << Described({head, version, Key, "package linux-x86_64 a.tar.gz 12kB " + Hash}) << "line 4: the size";
        // A size of 0 is refused, and so is 4294967296 (2 to the power 32) in the next row; sizes
        // must lie between these two values.
        QTest::newRow("size zero") << Described({head, version, Key, "package linux-x86_64 a.tar.gz 0 " + Hash})
                                   << "line 4: the size";
        QTest::newRow("size beyond the limit")
            << Described({head, version, Key, "package linux-x86_64 a.tar.gz 4294967296 " + Hash})
            << "line 4: the size";
        QTest::newRow("upper-case hash") << Described({head, version, Key,
                                                       "package linux-x86_64 a.tar.gz 1 " + QByteArray(64, 'A')})
                                         << "line 4: the SHA-256";
        QTest::newRow("short hash") << Described({head, version, Key,
                                                  "package linux-x86_64 a.tar.gz 1 " + QByteArray(63, 'a')})
                                    << "line 4: the SHA-256";
        // File names must be plain: a path, a folder part or a leading dot is refused.
        QTest::newRow("path in the file name")
            << Described({head, version, Key, "package linux-x86_64 ../../a.tar.gz 1 " + Hash})
            << "line 4: \"../../a.tar.gz\" is not a plain file name";
        QTest::newRow("folder in the file name")
            << Described({head, version, Key, "package linux-x86_64 sub/a.tar.gz 1 " + Hash})
            << "not a plain file name";
        QTest::newRow("dot file") << Described({head, version, Key, "package linux-x86_64 .a.tar.gz 1 " + Hash})
                                  << "not a plain file name";
        QTest::newRow("not an archive") << Described({head, version, Key, "package linux-x86_64 a.exe 1 " + Hash})
                                        << "neither a .tar.gz nor a .zip";
        QTest::newRow("bad platform") << Described({head, version, Key, "package Linux a.tar.gz 1 " + Hash})
                                      << "\"Linux\" is not a platform name";
        QTest::newRow("missing field") << Described({head, version, Key, "package linux-x86_64 a.tar.gz " + Hash})
                                       << "a package line holds";
        // The 70000 extra newlines take the file past the 65536-byte limit, which is checked
        // whatever the content.
        QTest::newRow("too long") << (Described({head, version, Key, Linux}) + QByteArray(70000, '\n'))
                                  << "longer than 65536 bytes";
    }
    void refusedText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const UpdateDescription::Parsed parsed = UpdateDescription::Parse(text);
        // The error only has to contain the fragment, so a message may carry more detail, such as
        // the line number or the offending value.
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    }

    void verification_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("error");
        QTest::newRow("as signed") << 0 << "";
        // Change 1 is a file signed by another publisher, whose key id does not match the trusted
        // key.
        QTest::newRow("another publisher's key") << 1 << "signed by another key";
        QTest::newRow("size changed after signing") << 2 << "does not match its signature";
        QTest::newRow("signature of another text") << 3 << "does not match its signature";
        // Change 4 copies the trusted key's id into the key line but signs with the stranger's
        // secret key, so the key line alone earns no trust; the signature check catches it.
        QTest::newRow("key line copied, signed by another key") << 4 << "does not match its signature";
        QTest::newRow("no trusted key") << 5 << "trusts no publisher's key";
    }
    void verification()
    {
        QFETCH(int, change);
        QFETCH(QString, error);
        const Publisher publisher;
        const Publisher stranger;
        const QList<UpdatePackage> packages{{"linux-x86_64", "a.tar.gz", 1000, QByteArray(32, '\x22')}};
        QByteArray file = publisher.describe(Version("3.0"), packages);
        QByteArray trusted = publisher.keys.publicKey;
        if (change == 1)
            file = stranger.describe(Version("3.0"), packages);
        if (change == 2)
            file.replace(" 1000 ", " 1001 ");
        if (change == 3) {
            const QByteArray other = publisher.describe(Version("3.0.0.1"), packages);
            file = UpdateDescription::Parse(file).description.signedText + other.mid(other.indexOf("signature "));
        }
        if (change == 4) {
            const QByteArray text = UpdateDescription::SignedText(
                Version("3.0"), UpdateSignature::KeyId(publisher.keys.publicKey), packages);
            file = UpdateDescription::WithSignature(text, UpdateSignature::Sign(text, stranger.keys.secretKey));
        }
        if (change == 5)
            trusted.clear();
        const UpdateDescription::Parsed parsed = UpdateDescription::Parse(file);
        // Every change still parses; the faults show up only in verify.
        QCOMPARE(parsed.error, QString());
        const QString verdict = ErrorText(parsed.description.verify(trusted, *LinkedUpdatePackageTools()));
        if (error.isEmpty())
            QCOMPARE(verdict, QString());
        else
            QVERIFY2(verdict.contains(error), qPrintable(verdict));
    }

    void keyTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isKey");
        const UpdateSignature::KeyPair pair = UpdateSignature::Generate();
        QTest::newRow("public key") << UpdateSignature::PublicKeyText(pair.publicKey) << true;
        // Blanks and a newline around the key text are accepted.
        QTest::newRow("with blanks around") << "  " + UpdateSignature::PublicKeyText(pair.publicKey) + "\n" << true;
        // A secret key in base64 has the wrong length to be a public key.
        QTest::newRow("secret key") << QString::fromLatin1(pair.secretKey.toBase64()) << false;
        QTest::newRow("cut short") << UpdateSignature::PublicKeyText(pair.publicKey).left(40) << false;
        // 44 characters is the base64 length of a 32-byte key, so this row differs from a key only
        // in its characters.
        QTest::newRow("not base64") << QString(44, '#') << false;
        QTest::newRow("empty") << QString() << false;
    }
    void keyTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, isKey);
        QCOMPARE(UpdateSignature::PublicKeyFromText(text).has_value(), isKey);
    }

    void secretKeyFileReadsBackAndRefusesDamage()
    {
        UpdateSignature::KeyPair pair = UpdateSignature::Generate();
        const QByteArray file = UpdateSignature::SecretKeyText(pair.secretKey);
        QCOMPARE(UpdateSignature::SecretKeyFromText(file), std::optional<QByteArray>(pair.secretKey));
        QCOMPARE(UpdateSignature::PublicKeyOf(pair.secretKey), pair.publicKey);
        // A public key's base64 is not accepted as a secret-key file.
        QVERIFY(!UpdateSignature::SecretKeyFromText(pair.publicKey.toBase64()));
        QByteArray damaged = pair.secretKey;
        damaged[40] = char(damaged[40] ^ 1); // the public half no longer belongs to the seed
        QVERIFY(!UpdateSignature::SecretKeyFromText(UpdateSignature::SecretKeyText(damaged)));
        // Wipe leaves the array empty, not merely overwritten.
        UpdateSignature::Wipe(pair.secretKey);
        QVERIFY(pair.secretKey.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateDescription)
#include "TestUpdateDescription.moc"
