#include "Base64FileReader.h"

#include <algorithm>
#include <cstring>

namespace kfm {

namespace {

constexpr qint64 LineChars = 76;

} // namespace

qint64 Base64FileReader::EncodedSize(qint64 bytes)
{
    const qint64 chars = 4 * ((bytes + 2) / 3);
    return chars == 0 ? 0 : chars + 2 * ((chars - 1) / LineChars);
}

bool Base64FileReader::open()
{
    // Unbuffered: the blocks are large, and QFile's own buffer would only copy them once more.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_size = m_file.size();
    return true;
}

bool Base64FileReader::fail(Failure failure)
{
    m_failure = failure;
    return false;
}

bool Base64FileReader::rewind()
{
    if (m_failure != Failure::None || !m_file.seek(0))
        return false;
    m_consumed = m_encodedPos = m_lineFill = m_breakWritten = 0;
    m_endChecked = false;
    m_encoded.clear();
    return true;
}

// That nothing follows the size taken at the start.
bool Base64FileReader::checkEnd()
{
    char beyond;
    const qint64 got = m_file.read(&beyond, 1);
    if (got < 0)
        return fail(Failure::Unreadable);
    if (got > 0)
        return fail(Failure::Changed);
    m_endChecked = true;
    return true;
}

// The next block of the file, whole and encoded; with the last one, a check that nothing follows it.
bool Base64FileReader::refill()
{
    const qint64 wanted = std::min(BlockBytes, m_size - m_consumed);
    m_block.resize(std::size_t(BlockBytes));
    qint64 filled = 0;
    while (filled < wanted) {
        const qint64 got = m_file.read(m_block.data() + filled, wanted - filled);
        if (got < 0)
            return fail(Failure::Unreadable);
        if (got == 0)
            return fail(Failure::Changed);
        filled += got;
    }
    m_consumed += filled;
    if (m_consumed == m_size && !checkEnd())
        return false;
    // A block is whole lines of whole 3-byte groups, so only the file's last block ends in padding.
    m_encoded = QByteArray::fromRawData(m_block.data(), filled).toBase64();
    m_encodedPos = 0;
    return true;
}

qint64 Base64FileReader::read(char* out, qint64 room)
{
    if (m_failure != Failure::None)
        return -1;
    qint64 written = 0;
    while (written < room) {
        if (m_encodedPos == m_encoded.size()) {
            if (m_consumed == m_size) {
                // A file empty at the start has no block whose read would check its end.
                if (!m_endChecked && !checkEnd())
                    return -1;
                // All read: the memory goes back before the rest of the mail is sent.
                m_block = {};
                m_encoded = {};
                m_encodedPos = 0;
                break;
            }
            if (!refill())
                return -1;
        }
        // More text follows a full line: CR LF first, perhaps split over two reads.
        if (m_lineFill == LineChars) {
            static constexpr char Break[] = "\r\n";
            while (m_breakWritten < 2 && written < room)
                out[written++] = Break[m_breakWritten++];
            if (m_breakWritten < 2)
                break;
            m_lineFill = m_breakWritten = 0;
        }
        const qint64 take = std::min({room - written, LineChars - m_lineFill, m_encoded.size() - m_encodedPos});
        std::memcpy(out + written, m_encoded.constData() + m_encodedPos, std::size_t(take));
        written += take;
        m_encodedPos += take;
        m_lineFill += take;
    }
    return written;
}

} // namespace kfm
