#include "Base64FileReader.h"

#include <algorithm>
#include <cstring>

namespace kfm {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qint64 LineChars = 76;

// One line's characters for up to LineBytes bytes, padded with '=' as the last line needs.
qint64 EncodeLine(const unsigned char* in, qint64 size, char* out)
{
    char* next = out;
    qint64 i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned group = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *next++ = Alphabet[group >> 18];
        *next++ = Alphabet[(group >> 12) & 0x3f];
        *next++ = Alphabet[(group >> 6) & 0x3f];
        *next++ = Alphabet[group & 0x3f];
    }
    if (i < size) {
        const bool two = size - i == 2;
        const unsigned group = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        *next++ = Alphabet[group >> 18];
        *next++ = Alphabet[(group >> 12) & 0x3f];
        *next++ = two ? Alphabet[(group >> 6) & 0x3f] : '=';
        *next++ = '=';
    }
    return next - out;
}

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
    m_consumed = m_blockPos = m_blockEnd = m_pendingPos = m_pendingEnd = 0;
    m_lineWritten = false;
    return true;
}

// The next block of the file, whole; with the last one, a check that nothing follows it.
bool Base64FileReader::refill()
{
    const qint64 wanted = std::min(BlockBytes, m_size - m_consumed);
    m_blockPos = m_blockEnd = 0;
    m_block.resize(std::size_t(BlockBytes));
    while (m_blockEnd < wanted) {
        const qint64 got = m_file.read(m_block.data() + m_blockEnd, wanted - m_blockEnd);
        if (got < 0)
            return fail(Failure::Unreadable);
        if (got == 0)
            return fail(Failure::Changed);
        m_blockEnd += got;
    }
    m_consumed += m_blockEnd;
    if (m_consumed == m_size) {
        char beyond;
        const qint64 got = m_file.read(&beyond, 1);
        if (got < 0)
            return fail(Failure::Unreadable);
        if (got > 0)
            return fail(Failure::Changed);
    }
    return true;
}

qint64 Base64FileReader::read(char* out, qint64 room)
{
    if (m_failure != Failure::None)
        return -1;
    qint64 written = std::min(room, m_pendingEnd - m_pendingPos);
    std::memcpy(out, m_pending.data() + m_pendingPos, std::size_t(written));
    m_pendingPos += written;
    while (written < room) {
        if (m_blockPos == m_blockEnd) {
            if (m_consumed == m_size) {
                m_block = {}; // all read: the memory goes back before the rest of the mail is sent
                break;
            }
            if (!refill())
                return -1;
        }
        // Blocks hold whole lines, so a line never spans two of them.
        const qint64 bytes = std::min(LineBytes, m_blockEnd - m_blockPos);
        const qint64 lineSize = (m_lineWritten ? 2 : 0) + 4 * ((bytes + 2) / 3);
        const bool fits = room - written >= lineSize;
        char* line = fits ? out + written : m_pending.data();
        char* next = line;
        if (m_lineWritten) {
            *next++ = '\r';
            *next++ = '\n';
        }
        EncodeLine(reinterpret_cast<const unsigned char*>(m_block.data() + m_blockPos), bytes, next);
        m_blockPos += bytes;
        m_lineWritten = true;
        if (fits) {
            written += lineSize;
        } else {
            const qint64 part = room - written;
            std::memcpy(out + written, m_pending.data(), std::size_t(part));
            m_pendingPos = part;
            m_pendingEnd = lineSize;
            written = room;
        }
    }
    return written;
}

} // namespace kfm
