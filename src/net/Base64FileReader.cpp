#include "Base64FileReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kfm {

namespace {

constexpr qint64 LineChars = 76;

// The two base64 characters of every 12-bit value: three bytes become four characters in two lookups.
// QByteArray::toBase64() takes one character at a time, and a large attachment's send waited for it.
struct CharPairs
{
    std::array<std::array<char, 2>, 4096> pairs{};
    constexpr CharPairs()
    {
        constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t v = 0; v < pairs.size(); ++v)
            pairs[v] = {Alphabet[v >> 6], Alphabet[v & 63]};
    }
};
constexpr CharPairs Pairs;

// Encodes `size` bytes (a multiple of 3, or the file's last group) into `out`; the characters written.
qint64 EncodeGroups(const unsigned char* in, qint64 size, char* out)
{
    char* const start = out;
    qint64 at = 0;
    for (; at + 3 <= size; at += 3, out += 4) {
        const std::uint32_t v = std::uint32_t(in[at]) << 16 | std::uint32_t(in[at + 1]) << 8 | in[at + 2];
        std::memcpy(out, Pairs.pairs[v >> 12].data(), 2);
        std::memcpy(out + 2, Pairs.pairs[v & 0xFFF].data(), 2);
    }
    if (at < size) { // one or two bytes left: padded
        const std::uint32_t v = std::uint32_t(in[at]) << 16 | (at + 1 < size ? std::uint32_t(in[at + 1]) << 8 : 0);
        std::memcpy(out, Pairs.pairs[v >> 12].data(), 2);
        out[2] = at + 1 < size ? Pairs.pairs[v & 0xFFF][0] : '=';
        out[3] = '=';
        out += 4;
    }
    return out - start;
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
    m_consumed = m_encodedPos = 0;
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
    // A block is whole lines of whole 3-byte groups, so only the file's last block ends in padding; each
    // line but the file's last ends in CR LF.
    const bool lastBlock = m_consumed == m_size;
    const qint64 lines = (filled + LineBytes - 1) / LineBytes;
    m_encoded.resize(EncodedSize(filled) + (lastBlock ? 0 : 2));
    const auto* in = reinterpret_cast<const unsigned char*>(m_block.data());
    char* out = m_encoded.data();
    for (qint64 line = 0; line < lines; ++line) {
        const qint64 from = line * LineBytes;
        out += EncodeGroups(in + from, std::min(LineBytes, filled - from), out);
        if (line + 1 < lines || !lastBlock) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    Q_ASSERT(out == m_encoded.constData() + m_encoded.size());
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
        const qint64 take = std::min(room - written, m_encoded.size() - m_encodedPos);
        std::memcpy(out + written, m_encoded.constData() + m_encodedPos, std::size_t(take));
        written += take;
        m_encodedPos += take;
    }
    return written;
}

} // namespace kfm
