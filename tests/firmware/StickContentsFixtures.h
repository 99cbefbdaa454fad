#pragma once

#include "FirmwareTestFiles.h"
#include "firmware/BoardTables.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kfm::test {

// A board's firmware image carrying `version` at the board's VersionOffset, little-endian.
inline QByteArray FirmwareWithVersion(tSystem board, std::uint32_t version)
{
    const qsizetype offset = BoardDefs[board].VersionOffset;
    QByteArray bytes = FirmwareImage(offset + 4096, char(board));
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((version >> (8 * i)) & 0xFF);
    return bytes;
}

// A board's image that ends right before its version: the catalogue shows "X.XX" for it.
inline QByteArray FirmwareWithoutVersion(tSystem board)
{
    return FirmwareImage(BoardDefs[board].VersionOffset, char(board));
}

// The text as UTF-16 with its byte-order mark, unit by unit, without Qt's converters.
inline QByteArray Utf16WithMark(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

} // namespace kfm::test
