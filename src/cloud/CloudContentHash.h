#pragma once

#include <QByteArray>
#include <QCryptographicHash>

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
    QCryptographicHash m_block{QCryptographicHash::Sha256};
    QCryptographicHash m_overall{QCryptographicHash::Sha256};
    qint64 m_inBlock = 0;
};

} // namespace kfm
