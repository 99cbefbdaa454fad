/*
 * Streams bytes into 4 MiB blocks, adding each block's digest to an overall digest.
 */
#include "CloudContentHash.h"

namespace kfm {

void CloudContentHash::addData(QByteArrayView data)
{
    while (!data.isEmpty()) {
        // For example, 10 MiB gives two full blocks here and a 2 MiB rest.
        const qint64 take = qMin<qint64>(BlockSize - m_inBlock, data.size());
        m_block.addData(data.first(take));
        m_inBlock += take;
        data = data.sliced(take);
        if (m_inBlock == BlockSize) {
            m_overall.addData(m_block.result());
            m_inBlock = 0;
        }
    }
}

QByteArray CloudContentHash::hexResult()
{
    // The partial last block is added here; empty input adds no block digest.
    if (m_inBlock > 0) {
        m_overall.addData(m_block.result());
        m_inBlock = 0;
    }
    return m_overall.result().toHex();
}

QByteArray CloudContentHash::of(QByteArrayView data)
{
    CloudContentHash hash;
    hash.addData(data);
    return hash.hexResult();
}

} // namespace kfm
