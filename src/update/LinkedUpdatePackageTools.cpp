/*
 * Gives the update code one shared set of package tools: signature checks and archive checking and
 * unpacking are passed on to UpdateSignature and UpdateArchive, while file hashes are computed
 * here by streaming the file through Sha256.
 */
#include "UpdateArchive.h"
#include "UpdatePackageTools.h"
#include "UpdateSignature.h"
#include "shell/Sha256.h"

#include <QFile>

namespace kfm {

namespace {

class LinkedTools final : public UpdatePackageTools
{
public:
    bool verifySignature(const QByteArray& message, const QByteArray& signature,
                         const QByteArray& publicKey) const override
    {
        return UpdateSignature::Verify(message, signature, publicKey);
    }

    QByteArray fileSha256(const QString& path) const override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        Sha256 sha256;
        // Reads in 1 MiB blocks, so a large package is never held in memory whole; an empty file
        // gives the hash of zero bytes, while a file that cannot be opened or read gives an empty
        // array.
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 got = file.read(block.data(), block.size());
            if (got < 0)
                return {};
            if (got == 0)
                return sha256.result();
            sha256.addData(QByteArrayView(block.constData(), got));
        }
    }

    Expected<> checkArchive(const QString& archivePath) const override { return UpdateArchive::Check(archivePath); }

    Expected<> unpackArchive(const QString& archivePath, const QString& folder,
                             const std::function<bool()>& cancelled) const override
    {
        return UpdateArchive::Unpack(archivePath, folder, cancelled);
    }
};

} // namespace

std::shared_ptr<const UpdatePackageTools> LinkedUpdatePackageTools()
{
    // Built once on the first call, and C++ constructs a function-local static only once; every
    // caller then shares this one object.
    static const auto tools = std::make_shared<const LinkedTools>();
    return tools;
}

} // namespace kfm
