/*
 * Serves the parameter slot rows held in StickContents to a flat, read-only table. setContents
 * copies the rows and the stick-found flag inside a model reset, and data answers every role from
 * that copy. The row count follows the copied list, so the grid is empty until contents arrive.
 */
#include "StickSlotsModel.h"

#include "StickContentsTexts.h"

namespace kfm {

namespace T = StickContentsTexts;

StickSlotsModel::StickSlotsModel(QObject* parent) : QAbstractTableModel(parent) {}

void StickSlotsModel::setContents(const StickContents& contents)
{
    beginResetModel();
    m_slots = contents.slotRows;
    m_stickFound = contents.stickFound;
    endResetModel();
}

int StickSlotsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_slots.size());
}

int StickSlotsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StickSlotsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // checkIndex has already kept the row below rowCount, which is the size of m_slots.
    const StickSlot& s = m_slots[index.row()];
    // Answered before the column switch, so every cell of a row carries the state used for
    // highlighting and filtering.
    if (role == StateRole)
        return int(s.state);
    // The mark is shown as the grids show it, as a box; nobody ticks it here.
    if (role == Qt::CheckStateRole)
        return index.column() == MarkColumn ? QVariant(s.setupMarked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SlotColumn:
        return QString::number(s.slot);
    case GroupColumn:
        return s.group;
    case CaptionColumn:
        return s.caption;
    case StickColumn:
        // Without the stick nothing can be said of what it holds.
        if (!m_stickFound)
            return QString();
        // A slot the stick lacks shows the NotOnStick text, which sets it apart from a slot given
        // with an empty text.
        return s.state == StickSlot::NotOnStick ? T::NotOnStick : s.stickText;
    case SetupColumn:
        // The setup's text shows whether or not a stick was found.
        return s.setupText;
    default:
        return QString();
    }
}

QVariant StickSlotsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections outside 0..ColumnCount-1 go to the base class, so
    // SlotHeadings is indexed only within range.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return T::SlotHeadings[std::size_t(section)];
}

Qt::ItemFlags StickSlotsModel::flags(const QModelIndex& index) const
{
    // Neither checkable nor editable, so the mark box is shown but cannot be changed from this
    // grid.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kfm
