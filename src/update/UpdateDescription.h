#pragma once

#include "ProgramVersion.h"
#include "shell/Expected.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kfm {

class UpdatePackageTools;

// One platform's package of a release: the archive's file name beside the description, its size in
// bytes and its SHA-256.
struct UpdatePackage
{
    QString platform; // "linux-x86_64", "windows-x86_64"
    QString fileName;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes

    bool operator==(const UpdatePackage&) const = default;
};

// The update description "KelvorFirmWareManager.INF": a small text in the style of signify and
// minisign, signed as a whole, so version, file names, sizes and hashes all come from the publisher:
//
//     KelvorFirmwareManager update 1
//     version 1.2.0.0
//     key 8f2c01d4a6b3e957
//     package linux-x86_64 KelvorFirmwareManager-1.2.0.0-linux-x86_64.tar.gz 18734112 <sha-256, 64 hex>
//     package windows-x86_64 KelvorFirmwareManager-1.2.0.0-windows-x86_64.zip 21004733 <sha-256, 64 hex>
//     signature <Ed25519 signature, base64>
//
// The signature covers every byte before the "signature" line. The key line names the signing key
// (the first 8 bytes of its SHA-256) so that a refusal can say which key signed; it proves nothing.
struct UpdateDescription
{
    static constexpr int Format = 1;
    static constexpr qsizetype MaxBytes = 64 * 1024;
    static constexpr qint64 MaxPackageBytes = qint64(2) * 1024 * 1024 * 1024;

    ProgramVersion version;
    QByteArray keyId;
    QList<UpdatePackage> packages;
    QByteArray signedText; // the bytes the signature covers
    QByteArray signature;

    const UpdatePackage* package(const QString& platform) const;
    // Whether the signature is the trusted key's over the signed text, else why not.
    Expected<> verify(const QByteArray& trustedKey, const UpdatePackageTools& tools) const;

    // The text to sign for these values.
    static QByteArray SignedText(const ProgramVersion& version, const QByteArray& keyId,
                                 const QList<UpdatePackage>& packages);
    // The whole file: the signed text and its signature line.
    static QByteArray WithSignature(const QByteArray& signedText, const QByteArray& signature);

    struct Parsed;
    static Parsed Parse(const QByteArray& text);
    // Whether a package file name is one the program would fetch and store, else why not.
    static Expected<> CheckFileName(const QString& fileName);
    static bool ValidPlatform(const QString& platform);
};

struct UpdateDescription::Parsed
{
    UpdateDescription description;
    QString error; // empty when the text was understood
};

} // namespace kfm
