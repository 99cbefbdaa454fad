/*
 * Reads, builds and checks the signed update description. Parse locates the last "signature "
 * line, keeps every byte before it as the signed text, decodes the base64 signature, and then
 * passes each signed line to a Reader, which fills the UpdateDescription and stops at the first
 * error. Reader::complete then insists on a version, a key and at least one package. SignedText
 * and WithSignature write the same line layout that Parse reads, and verify compares the key id
 * with the trusted key's before checking the signature through UpdatePackageTools.
 */
#include "UpdateDescription.h"

#include "UpdatePackageTools.h"
#include "UpdateSignature.h"

#include <QRegularExpression>

namespace kfm {

namespace {

// Ends in a space: heading() rebuilds its first two words with their spaces, so
// "KelvorFirmwareManager update 1" matches and the third word is the format.
const QByteArray Heading = QByteArrayLiteral("KelvorFirmwareManager update ");
const QByteArray SignatureLine = QByteArrayLiteral("signature ");

// The whole file is something else: its first line is not our heading, or there is no line at all.
QString NotADescription()
{
    return QStringLiteral("this is not an update description of KelvorFirmwareManager");
}

QString LineError(int line, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// Only lowercase digits pass, so each hash or key id has a single spelling; empty text passes, so
// callers check the length first.
bool IsLowerHex(const QByteArray& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The 12-digit cap keeps toLongLong far inside qint64; an empty word, or one carrying a sign, is
// refused.
bool IsDecimal(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 12)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Reads the lines of the signed part; the first error ends it.
class Reader
{
public:
    explicit Reader(UpdateDescription& d) : m_d(d) {}

    QString line(int number, const QByteArray& text)
    {
        const QList<QByteArray> words = text.split(' ');
        if (number == 1)
            return heading(words);
        const QByteArray& keyword = words.first();
        if (keyword == "version")
            return version(number, words);
        if (keyword == "key")
            return key(number, words);
        if (keyword == "package")
            return package(number, words);
        // The keyword is cut to 40 characters so that a long junk line does not flood the message.
        return LineError(
            number,
            QStringLiteral("\"%1\" is not a line of an update description").arg(QString::fromLatin1(keyword.left(40))));
    }

    QString complete() const
    {
        if (!m_version)
            return QStringLiteral("the version is missing");
        if (m_d.keyId.isEmpty())
            return QStringLiteral("the key line is missing");
        if (m_d.packages.isEmpty())
            return QStringLiteral("no package is named");
        return {};
    }

private:
    QString heading(const QList<QByteArray>& words) const
    {
        if (words.size() != 3 || words[0] + ' ' + words[1] + ' ' != Heading || !IsDecimal(words[2]))
            return LineError(1, NotADescription());
        // The shape is checked before the number, so only a well-formed heading with another
        // format number gets this message.
        if (words[2].toInt() != UpdateDescription::Format)
            return QStringLiteral("the update description is of format %1; this program reads format %2")
                .arg(QString::fromLatin1(words[2]))
                .arg(UpdateDescription::Format);
        return {};
    }

    QString version(int number, const QList<QByteArray>& words)
    {
        if (m_version)
            return LineError(number, QStringLiteral("a second version"));
        // Exactly one word must follow "version"; anything else counts as an unreadable version.
        const auto parsed = words.size() == 2 ? ProgramVersion::parse(QString::fromLatin1(words[1])) : std::nullopt;
        if (!parsed)
            return LineError(number, QStringLiteral("the version is not four numbers between dots"));
        m_d.version = *parsed;
        m_version = true;
        return {};
    }

    QString key(int number, const QList<QByteArray>& words)
    {
        if (!m_d.keyId.isEmpty())
            return LineError(number, QStringLiteral("a second key"));
        // A key id of KeyIdBytes bytes is twice as many hex digits; fromHex then yields exactly
        // KeyIdBytes bytes.
        if (words.size() != 2 || words[1].size() != 2 * UpdateSignature::KeyIdBytes || !IsLowerHex(words[1]))
            return LineError(number,
                             QStringLiteral("the key is not %1 hex digits").arg(2 * UpdateSignature::KeyIdBytes));
        m_d.keyId = QByteArray::fromHex(words[1]);
        return {};
    }

    QString package(int number, const QList<QByteArray>& words)
    {
        if (words.size() != 5)
            return LineError(number, QStringLiteral("a package line holds platform, file name, size and SHA-256"));
        UpdatePackage p;
        p.platform = QString::fromLatin1(words[1]);
        if (!UpdateDescription::ValidPlatform(p.platform))
            return LineError(number, QStringLiteral("\"%1\" is not a platform name").arg(p.platform.left(40)));
        // A second line for the same platform is refused, so package() can return the first match.
        if (m_d.package(p.platform))
            return LineError(number, QStringLiteral("a second package for %1").arg(p.platform));
        p.fileName = QString::fromUtf8(words[2]);
        if (const Expected<> plain = UpdateDescription::CheckFileName(p.fileName); !plain)
            return LineError(number, plain.error());
        // A non-decimal word becomes -1 so the range check below rejects it; a size of 0 is
        // refused as well.
        p.size = IsDecimal(words[3]) ? words[3].toLongLong() : -1;
        if (p.size < 1 || p.size > UpdateDescription::MaxPackageBytes)
            return LineError(number, QStringLiteral("the size is not a number of bytes"));
        if (words[4].size() != 64 || !IsLowerHex(words[4]))
            return LineError(number, QStringLiteral("the SHA-256 is not 64 hex digits"));
        p.sha256 = QByteArray::fromHex(words[4]);
        m_d.packages.append(p);
        return {};
    }

    UpdateDescription& m_d;
    bool m_version = false;
};

} // namespace

// Linear search; the pointer refers into packages and holds only while that list is unchanged.
const UpdatePackage* UpdateDescription::package(const QString& platform) const
{
    for (const UpdatePackage& p : packages)
        if (p.platform == platform)
            return &p;
    return nullptr;
}

Expected<> UpdateDescription::verify(const QByteArray& trustedKey, const UpdatePackageTools& tools) const
{
    // A trusted key of the wrong length, an empty one included, fails before any comparison.
    if (trustedKey.size() != UpdateSignature::PublicKeyBytes)
        return Unexpected(QStringLiteral("this program trusts no publisher's key, so no update can be checked"));
    const QByteArray trustedId = UpdateSignature::KeyId(trustedKey);
    if (keyId != trustedId)
        return Unexpected(QStringLiteral("the update description is signed by another key (%1), not by the "
                                         "publisher this program trusts (%2)")
                              .arg(QString::fromLatin1(keyId.toHex()), QString::fromLatin1(trustedId.toHex())));
    if (!tools.verifySignature(signedText, signature, trustedKey))
        return Unexpected(QStringLiteral("the update description does not match its signature"));
    return {};
}

bool UpdateDescription::ValidPlatform(const QString& platform)
{
    // Needs at least two hyphen-joined parts: "linux-x86_64" matches, "linux" does not, and an
    // underscore may appear only after the first hyphen.
    static const QRegularExpression Name(QStringLiteral("^[a-z0-9]+(-[a-z0-9_]+)+$"));
    return platform.size() <= 40 && Name.match(platform).hasMatch();
}

Expected<> UpdateDescription::CheckFileName(const QString& fileName)
{
    // The name becomes part of a server path and of a local file name: a plain name, nothing that
    // could reach another folder or hide as a dot file.
    static const QRegularExpression Plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]*$"));
    // Slashes and backslashes are outside the character class, and a leading dot is excluded by
    // the first character; "a..b.zip" still fails on the ".." test.
    if (fileName.size() > 200 || !Plain.match(fileName).hasMatch() || fileName.contains(QStringLiteral("..")))
        return Unexpected(QStringLiteral("\"%1\" is not a plain file name").arg(fileName.left(60)));
    if (!fileName.endsWith(QStringLiteral(".tar.gz")) && !fileName.endsWith(QStringLiteral(".zip")))
        return Unexpected(QStringLiteral("\"%1\" is neither a .tar.gz nor a .zip package").arg(fileName));
    return {};
}

QByteArray UpdateDescription::SignedText(const ProgramVersion& version, const QByteArray& keyId,
                                         const QList<UpdatePackage>& packages)
{
    // Writes heading, version, key, then packages, one per line, each ending in '\n', which is
    // what Parse expects before the signature line.
    QByteArray text = Heading + QByteArray::number(Format) + '\n';
    text += "version " + version.toString().toLatin1() + '\n';
    text += "key " + keyId.toHex() + '\n';
    for (const UpdatePackage& p : packages)
        text += "package " + p.platform.toLatin1() + ' ' + p.fileName.toUtf8() + ' ' + QByteArray::number(p.size) +
                ' ' + p.sha256.toHex() + '\n';
    return text;
}

QByteArray UpdateDescription::WithSignature(const QByteArray& signedText, const QByteArray& signature)
{
    // One trailing newline, which Parse chops before decoding.
    return signedText + SignatureLine + signature.toBase64() + '\n';
}

UpdateDescription::Parsed UpdateDescription::Parse(const QByteArray& text)
{
    Parsed result;
    if (text.size() > MaxBytes)
        return {{}, QStringLiteral("the update description is longer than %1 bytes").arg(MaxBytes)};
    // The signature line is the last one; everything before it, line ends included, is signed.
    const qsizetype at = text.startsWith(SignatureLine) ? 0 : text.lastIndexOf('\n' + SignatureLine);
    if (at < 0)
        return {{}, QStringLiteral("the signature line is missing")};
    // With at on the '\n', at + 1 keeps that newline inside the signed text, so the last signed
    // line keeps its line end.
    const qsizetype signedEnd = at == 0 ? 0 : at + 1;
    UpdateDescription& d = result.description;
    d.signedText = text.left(signedEnd);
    // One '\n' and then one '\r' are chopped, so a CRLF ending is accepted.
    QByteArray signatureText = text.mid(signedEnd + SignatureLine.size());
    if (signatureText.endsWith('\n'))
        signatureText.chop(1);
    if (signatureText.endsWith('\r'))
        signatureText.chop(1);
    const auto decoded = QByteArray::fromBase64Encoding(signatureText, QByteArray::AbortOnBase64DecodingErrors);
    // A newline still present means lines followed the signature line, so the file is refused.
    if (!decoded || decoded.decoded.size() != UpdateSignature::SignatureBytes || signatureText.contains('\n'))
        return {{}, QStringLiteral("the signature line does not hold one Ed25519 signature")};
    d.signature = decoded.decoded;

    Reader reader(d);
    // A non-empty signed text always ends in '\n', so split leaves an empty last element. An empty
    // signed text splits into a single empty element, which leaves nothing after removal.
    QList<QByteArray> lines = d.signedText.split('\n');
    lines.removeLast(); // after the last line end
    if (lines.isEmpty())
        return {{}, LineError(1, NotADescription())};
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        // The CR is dropped only for reading; the signed bytes keep it, so the signature still
        // covers the file as sent.
        if (line.endsWith('\r'))
            line.chop(1);
        if (const QString error = reader.line(i + 1, line); !error.isEmpty())
            return {{}, error};
    }
    if (const QString error = reader.complete(); !error.isEmpty())
        return {{}, error};
    return result;
}

} // namespace kfm
