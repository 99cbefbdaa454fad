/*
 * Wraps the libsodium Ed25519 calls the updates use. Every function that needs libsodium checks
 * first that it initialised, and checks that the key and signature sizes match the header's
 * constants; a failure of either gives an empty or false result instead of calling libsodium.
 * Output buffers are sized before libsodium writes into them, and secret copies are wiped with
 * sodium_memzero.
 */
#include "UpdateSignature.h"

#include <QList>

#include <sodium.h>

namespace kfm::UpdateSignature {

namespace {

bool SodiumReady()
{
    // sodium_init may be called again and from any thread; it returns 1 when already done.
    return sodium_init() >= 0;
}

const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

KeyPair Generate()
{
    if (!SodiumReady())
        return {};
    // Sized up front because libsodium writes straight into the buffers and expects them complete.
    KeyPair pair{QByteArray(PublicKeyBytes, '\0'), QByteArray(SecretKeyBytes, '\0')};
    crypto_sign_ed25519_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                                reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray Sign(const QByteArray& message, const QByteArray& secretKey)
{
    if (secretKey.size() != SecretKeyBytes || !SodiumReady())
        return {};
    QByteArray signature(SignatureBytes, '\0');
    // No length output is asked for, because a detached Ed25519 signature is always SignatureBytes
    // long.
    if (crypto_sign_ed25519_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, Bytes(message),
                                     static_cast<unsigned long long>(message.size()), Bytes(secretKey)) != 0)
        return {};
    return signature;
}

bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // A wrong length returns false before libsodium is called, so it never reads past short
    // buffers.
    if (signature.size() != SignatureBytes || publicKey.size() != PublicKeyBytes || !SodiumReady())
        return false;
    return crypto_sign_ed25519_verify_detached(Bytes(signature), Bytes(message),
                                               static_cast<unsigned long long>(message.size()), Bytes(publicKey)) == 0;
}

QByteArray PublicKeyOf(const QByteArray& secretKey)
{
    if (secretKey.size() != SecretKeyBytes || !SodiumReady())
        return {};
    QByteArray publicKey(PublicKeyBytes, '\0');
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(publicKey.data()), Bytes(secretKey));
    return publicKey;
}

std::optional<QByteArray> SecretKeyFromText(const QByteArray& text)
{
    // After trimming there must be exactly two lines, the heading and the base64 key; "\r\n"
    // endings pass because each line is trimmed.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() != 2 || lines[0].trimmed() != SecretKeyHeading)
        return std::nullopt;
    std::optional<QByteArray> key = KeyFromBase64(lines[1].trimmed(), SecretKeyBytes);
    // A secret key is a seed followed by its public key; a file whose halves disagree was damaged.
    if (key && !SodiumReady())
        return std::nullopt;
    if (key) {
        QByteArray fromSeed(PublicKeyBytes, '\0');
        QByteArray unused(SecretKeyBytes, '\0');
        // Only the first half of the key, the seed, is read here; the key pair it gives is derived
        // afresh.
        crypto_sign_ed25519_seed_keypair(reinterpret_cast<unsigned char*>(fromSeed.data()),
                                         reinterpret_cast<unsigned char*>(unused.data()), Bytes(*key));
        Wipe(unused);
        // The derived public key must equal the key's second half; if it does not, the decoded key
        // is wiped before it is refused.
        if (fromSeed != key->mid(PublicKeyBytes)) {
            Wipe(*key);
            return std::nullopt;
        }
    }
    return key;
}

void Wipe(QByteArray& secret)
{
    // sodium_memzero is used so that the overwrite is not left out by the optimiser; clear then
    // leaves the array empty.
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
    secret.clear();
}

} // namespace kfm::UpdateSignature
