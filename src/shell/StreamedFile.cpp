/*
 * Gathers incoming bytes into a block and writes only whole blocks to the file: add fills and
 * writes them, finish writes the partial last one, and the first write error is kept and returned
 * by every later call.
 */
#include "StreamedFile.h"

#include "FileWrite.h"

namespace kfm {

StreamedFile::StreamedFile(QFileDevice& file, qint64 expectedBytes, std::function<void(QByteArrayView)> written)
    : m_file(file), m_written(std::move(written))
{
    // Example: 10,000 expected bytes give a 10,000-byte block; zero, unknown or 256 KiB and more
    // keep 256 KiB.
    if (expectedBytes > 0 && expectedBytes < BlockBytes)
        m_blockBytes = qsizetype(expectedBytes);
    m_block.reserve(m_blockBytes);
}

Expected<> StreamedFile::add(QByteArrayView data)
{
    if (!m_error.isEmpty())
        return Unexpected(m_error);
    m_received += data.size();
    while (!data.isEmpty()) {
        const qsizetype take = qMin(data.size(), m_blockBytes - m_block.size());
        m_block.append(data.first(take));
        data = data.sliced(take);
        if (m_block.size() == m_blockBytes)
            if (Expected<> written = writeGathered(); !written)
                return written;
    }
    return {};
}

Expected<> StreamedFile::finish()
{
    if (!m_error.isEmpty())
        return Unexpected(m_error);
    return writeGathered();
}

Expected<> StreamedFile::writeGathered()
{
    if (m_block.isEmpty())
        return {};
    if (Expected<> written = WriteAll(m_file, m_block); !written) {
        m_error = written.error();
        return written;
    }
    // Called only after the block is in the file, so the callback sees exactly the bytes written,
    // in order.
    if (m_written)
        m_written(m_block);
    m_inFile += m_block.size();
    m_block.resize(0); // keeps its capacity
    if (m_inFile - m_handedToDisk >= WriteBehindBytes) {
        WriteBehind(m_file, m_handedToDisk, m_inFile - m_handedToDisk);
        m_handedToDisk = m_inFile;
    }
    return {};
}

} // namespace kfm
