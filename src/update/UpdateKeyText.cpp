#include "UpdateSignature.h"

#include <QCryptographicHash>

// The key texts and key ids need no libsodium: the window reads its trusted key without mapping it.
namespace kfm::UpdateSignature {

std::optional<QByteArray> KeyFromBase64(const QByteArray& text, int expectedBytes)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray KeyId(const QByteArray& publicKey)
{
    return QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).left(KeyIdBytes);
}

QString PublicKeyText(const QByteArray& publicKey)
{
    return QString::fromLatin1(publicKey.toBase64());
}

std::optional<QByteArray> PublicKeyFromText(QStringView text)
{
    return KeyFromBase64(text.trimmed().toLatin1(), PublicKeyBytes);
}

QByteArray SecretKeyText(const QByteArray& secretKey)
{
    return QByteArray(SecretKeyHeading) + '\n' + secretKey.toBase64() + '\n';
}

} // namespace kfm::UpdateSignature
