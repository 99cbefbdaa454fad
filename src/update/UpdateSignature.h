#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace kfm::UpdateSignature {

// Ed25519 (libsodium) as the update descriptions use it: the publisher signs the description with a
// secret key that never leaves the publisher; the program verifies with the public key it trusts.
inline constexpr int PublicKeyBytes = 32;
inline constexpr int SecretKeyBytes = 64; // libsodium's form: seed, then the public key
inline constexpr int SignatureBytes = 64;
inline constexpr int KeyIdBytes = 8;

struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};

// Generate, Sign, Verify, PublicKeyOf, SecretKeyFromText and Wipe need libsodium and live in
// kfm_update_tools; the key texts and ids below them do not.

// Both empty when libsodium cannot start.
KeyPair Generate();
// The detached signature of `message`; empty when the key is not a secret key.
QByteArray Sign(const QByteArray& message, const QByteArray& secretKey);
bool Verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
// The first bytes of the key's SHA-256: names a key in a description and in messages, proves nothing.
QByteArray KeyId(const QByteArray& publicKey);
QByteArray PublicKeyOf(const QByteArray& secretKey);

// A public key as one line of base64, as the build setting and the deployment file hold it.
QString PublicKeyText(const QByteArray& publicKey);
std::optional<QByteArray> PublicKeyFromText(QStringView text);
// A secret key file: a first line that says what it is, then the key in base64.
inline constexpr char SecretKeyHeading[] = "KelvorFirmwareManager update secret key";
QByteArray SecretKeyText(const QByteArray& secretKey);
std::optional<QByteArray> SecretKeyFromText(const QByteArray& text);
// Exactly `expectedBytes` bytes in strict base64, else nothing.
std::optional<QByteArray> KeyFromBase64(const QByteArray& text, int expectedBytes);

// Overwrites the bytes in place, so a secret does not linger in freed memory.
void Wipe(QByteArray& secret);

} // namespace kfm::UpdateSignature
