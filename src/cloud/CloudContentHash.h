#pragma once

#include "shell/Sha256.h"

#include <QByteArray>

namespace kfm {

// The store's content hash, computed as the bytes stream in: SHA-256 over the concatenated SHA-256
// digests of the file's 4 MiB blocks, in hex.
class CloudContentHash final
{
public:
    static constexpr qint64 BlockSize = 4 * 1024 * 1024;

    void addData(QByteArrayView data);
    QByteArray hexResult();

    static QByteArray of(QByteArrayView data);

private:
    Sha256 m_block;
    Sha256 m_overall;
    qint64 m_inBlock = 0;
};

} // namespace kfm
