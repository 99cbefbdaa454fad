#pragma once

#include "SetupData.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kfm {

// A name dragged out of the IO names grid: which block and which grid row (1 = first entry) it
// came from. The link editor acts on the block and row, never on the dragged text.
inline constexpr const char* IONameMimeType = "application/x-kelvor-io-name";

struct IONameDrag
{
    tIOBlock block = ioKvIn1;
    int row = 0;
};

inline QByteArray EncodeIONameDrag(const IONameDrag& drag)
{
    return QByteArray::number(static_cast<int>(drag.block)) + ',' + QByteArray::number(drag.row);
}

inline std::optional<IONameDrag> DecodeIONameDrag(const QByteArray& bytes)
{
    const QList<QByteArray> parts = bytes.split(',');
    if (parts.size() != 2)
        return std::nullopt;
    bool okBlock = false;
    bool okRow = false;
    const int block = parts[0].toInt(&okBlock);
    const int row = parts[1].toInt(&okRow);
    if (!okBlock || !okRow || block < 0 || block >= IOBlockCount || row < 1)
        return std::nullopt;
    return IONameDrag{static_cast<tIOBlock>(block), row};
}

} // namespace kfm
