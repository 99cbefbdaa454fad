/*
 * Serves the stick's firmware to a flat, read-only table. setContents copies the firmware array
 * and the stick-found flag inside a model reset, and the table methods answer the view from that
 * copy alone. Before the first setContents the grid has no rows. After it there are SystemCount
 * rows, one per board, addressed by row number.
 */
#include "StickFirmwareModel.h"

#include "StickContentsTexts.h"

#include <QDir>

namespace kfm {

StickFirmwareModel::StickFirmwareModel(QObject* parent) : QAbstractTableModel(parent) {}

void StickFirmwareModel::setContents(const StickContents& contents)
{
    beginResetModel();
    m_firmware = contents.firmware;
    // Set inside the reset, so the view sees the rows appear together with the firmware they show;
    // before this rowCount gives 0.
    m_filled = true;
    m_stickFound = contents.stickFound;
    endResetModel();
}

int StickFirmwareModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_filled ? 0 : SystemCount;
}

int StickFirmwareModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StickFirmwareModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // checkIndex has already kept the row below rowCount, so this index stays within the
    // SystemCount entries of the array.
    const StickFirmware& f = m_firmware[std::size_t(index.row())];
    // Answered before the column switch, so every cell of a row carries the comparison the view
    // colours by.
    if (role == ComparisonRole)
        return int(f.comparison);
    if (role == Qt::ToolTipRole) {
        if (index.column() == FileColumn)
            return QDir::toNativeSeparators(f.stickPath);
        // The PC path appears as a tooltip only when the PC holds a file for this board.
        if (index.column() == PCVersionColumn && f.onPC)
            return QDir::toNativeSeparators(f.pcPath);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DescriptionColumn:
        // A board with no application files listed shows an empty description instead of calling
        // first() on an empty list.
        return ApplicationFiles[f.board].isEmpty() ? QString() : ApplicationFiles[f.board].first().Description;
    case FileColumn:
        return QString::fromLatin1(StickBinNames[f.board]);
    case VersionColumn:
        return f.stickVersion;
    case DateColumn:
        return DosDateText(f.stickDate);
    case TimeColumn:
        return DosTimeText(f.stickDate);
    case PCVersionColumn:
        return f.pcVersion;
    case ComparisonColumn:
        // The comparison text is blank without a stick, but ComparisonRole above still returns the
        // value.
        return m_stickFound ? ComparisonText(f.comparison) : QString(); // nothing compared
    default:
        return {};
    }
}

QVariant StickFirmwareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections outside 0..ColumnCount-1 go to the base class, so
    // FirmwareHeadings is indexed only within range.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return StickContentsTexts::FirmwareHeadings[std::size_t(section)];
}

Qt::ItemFlags StickFirmwareModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kfm
