#pragma once

#include "shell/Expected.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace kfm {

// What an update run needs of libsodium, libcrypto and libarchive: the publisher's signature, the
// stored package's SHA-256, its check and unpacking. The window gets them from its network module with
// the transport, so that it maps those libraries only once an update runs; kelvor-fwm and the tests use
// the linked ones (LinkedUpdatePackageTools, in kfm_update_tools).
class UpdatePackageTools
{
public:
    virtual ~UpdatePackageTools() = default;

    // True when `signature` is the Ed25519 signature of `message` by `publicKey`.
    virtual bool verifySignature(const QByteArray& message, const QByteArray& signature,
                                 const QByteArray& publicKey) const = 0;
    // The SHA-256 of the file as the disk gives it back; empty when it cannot be read.
    virtual QByteArray fileSha256(const QString& path) const = 0;
    // As UpdateArchive::Check and UpdateArchive::Unpack.
    virtual Expected<> checkArchive(const QString& archivePath) const = 0;
    virtual Expected<> unpackArchive(const QString& archivePath, const QString& folder,
                                     const std::function<bool()>& cancelled) const = 0;
};

// The tools on the libraries linked into this program.
std::shared_ptr<const UpdatePackageTools> LinkedUpdatePackageTools();

} // namespace kfm
