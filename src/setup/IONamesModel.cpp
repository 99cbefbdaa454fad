/*
 * Presents one IO block of SetupData as a grid: row 0 carries the column headings, and each later
 * row r shows entry r - 1 of the chosen block with its number, default label, editable name and
 * update check. IONameRGClick switches the block inside a model reset and, for board blocks, sets
 * AplBoardNo. Edits and check toggles arriving through setData are written straight into the
 * block's entries in SetupData and reported with dataChanged; an edited name also emits
 * nameEdited. Bulk actions set or clear checks, or restore default names once a warning dialog is
 * confirmed. Dragging an entry row exports its block and row in the custom MIME type, plus the
 * cell text.
 */
#include "IONamesModel.h"

#include "IONameMime.h"
#include "SetupTexts.h"
#include "shell/Dialogs.h"

#include <QMimeData>

namespace kfm {

namespace T = SetupTexts;

namespace {

// Index 0 is the label-column heading and index 1 the name-column heading; data() picks one by col
// - LabelColumn, so the order has to follow LabelColumn = 1 and NameColumn = 2.
const char* const InputHeadings[] = {"Input No.", "Input Name"};
const char* const OutputHeadings[] = {"Output No.", "Output Name"};
const char* const MainBoardHeadings[] = {"IO No.", "IO Name"};

} // namespace

IONamesModel::IONamesModel(SetupData& data, Dialogs& dialogs, QObject* parent)
    : QAbstractTableModel(parent), m_data(data), m_dialogs(dialogs)
{}

QStringList IONamesModel::LabelColumnTexts()
{
    QStringList texts;
    for (const auto* headings : {InputHeadings, OutputHeadings, MainBoardHeadings})
        texts.append(QString::fromLatin1(headings[0]));
    // IODefaultNames holds the labels of every block, so this list covers anything any block can
    // show in the label column.
    for (const tIODefaultName& name : IODefaultNames)
        texts.append(name.Label);
    return texts;
}

QStringList IONamesModel::NameHeadings()
{
    QStringList texts;
    for (const auto* headings : {InputHeadings, OutputHeadings, MainBoardHeadings})
        texts.append(QString::fromLatin1(headings[1]));
    return texts;
}

QStringList IONamesModel::IONameRGItems()
{
    QStringList items;
    // The item index doubles as the tIOBlock value, because IONameRGClick casts the clicked item
    // straight back, so IOBlockNames has to list the blocks in enum order.
    for (const char* name : IOBlockNames)
        items.append(QString::fromLatin1(name));
    return items;
}

void IONamesModel::IONameRGClick(int item)
{
    // Any out-of-range item is ignored, including a negative one when nothing is selected.
    if (item < 0 || item >= IOBlockCount)
        return;
    // A reset rather than dataChanged is used because the row count depends on the block: a board
    // block has InputsPerBoard or OutputsPerBoard entries, while the main board has as many as
    // Kelvor140IODefs.
    beginResetModel();
    m_block = static_cast<tIOBlock>(item);
    // Output blocks subtract ioKvOut1, so the first output block gets the same board number as the
    // first input block. The main-board block leaves AplBoardNo unchanged.
    if (m_block <= ioKvIn4)
        AplBoardNo = static_cast<tBoardNo>(item);
    else if (m_block <= ioKvOut4)
        AplBoardNo = static_cast<tBoardNo>(item - ioKvOut1);
    endResetModel();
}

int IONamesModel::rowCount(const QModelIndex& parent) const
{
    // The extra row is the heading row 0, so a block of N entries gives N + 1 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_data.blockEntries(m_block).size()) + 1;
}

int IONamesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant IONamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    if (row == 0) {
        // Heading texts exist only in the label and name columns; the number and check columns
        // stay blank in row 0.
        if (role != Qt::DisplayRole || (col != LabelColumn && col != NameColumn))
            return {};
        const char* const* headings = m_block <= ioKvIn4    ? InputHeadings
                                      : m_block <= ioKvOut4 ? OutputHeadings
                                                            : MainBoardHeadings;
        return QString::fromLatin1(headings[col - LabelColumn]);
    }
    // Row r reads entry r - 1 of the current block's slice.
    const tIOParmSettingsVar& entry = m_data.blockEntries(m_block)[static_cast<std::size_t>(row - 1)];
    if (role == Qt::CheckStateRole)
        return col == CheckColumn ? QVariant(entry.IOUpdate ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (col) {
    case 0:
        // Column 0 shows the 1-based position within the block, not a global IO number.
        return QString::number(row);
    case LabelColumn:
        // Example: in the second output block, row 3 reads IODefaultNames[OutputDefaultRow +
        // OutputsPerBoard + 2].
        return IODefaultNames[static_cast<std::size_t>(SetupData::blockDefaultRow(m_block) + row - 1)].Label;
    case NameColumn:
        return entry.IOName;
    default:
        return QString();
    }
}

QVariant IONamesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return data(index(0, section), role).toString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags IONamesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The heading row can be selected but never dragged, edited or checked.
    if (index.row() == 0)
        return f;
    // Every entry row can be dragged from any column; mimeData keeps only the first entry row of
    // the selection.
    f |= Qt::ItemIsDragEnabled;
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    if (index.column() == CheckColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool IONamesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() == 0)
        return false;
    if (index.column() == NameColumn && role == Qt::EditRole) {
        IO_NamesSGEditCellDone(index.column(), index.row(), value.toString());
        return true;
    }
    if (index.column() == CheckColumn && role == Qt::CheckStateRole) {
        // Any state other than Qt::Checked, including partially checked, counts as unchecked.
        IO_NamesSGCheckBoxChange(index.column(), index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}

void IONamesModel::IO_NamesSGEditCellDone(int col, int row, const QString& text)
{
    // rowCount() bounds row to 1 .. entry count, so the heading row and rows past the block are
    // ignored.
    if (col != NameColumn || row < 1 || row >= rowCount())
        return;
    tIOParmSettingsVar& entry = m_data.blockEntries(m_block)[static_cast<std::size_t>(row - 1)];
    entry.IOName = text;
    // Renaming an entry also ticks its update box. The dataChanged range therefore spans from the
    // name column through the check column, so both cells repaint.
    entry.IOUpdate = true;
    emit dataChanged(index(row, NameColumn), index(row, CheckColumn));
    emit nameEdited();
}

void IONamesModel::IO_NamesSGCheckBoxChange(int col, int row, bool state)
{
    if (col != CheckColumn || row < 1 || row >= rowCount())
        return;
    m_data.blockEntries(m_block)[static_cast<std::size_t>(row - 1)].IOUpdate = state;
    emit dataChanged(index(row, CheckColumn), index(row, CheckColumn), {Qt::CheckStateRole});
}

void IONamesModel::checksChanged()
{
    // Repaints the check cells of every entry row in the displayed block. Other blocks are
    // refreshed by the reset when they are chosen.
    emit dataChanged(index(1, CheckColumn), index(rowCount() - 1, CheckColumn), {Qt::CheckStateRole});
}

void IONamesModel::setBlockChecks(bool state)
{
    // Only the displayed block's entries change.
    for (tIOParmSettingsVar& entry : m_data.blockEntries(m_block))
        entry.IOUpdate = state;
    checksChanged();
}

void IONamesModel::setAllBlocksChecks(bool state)
{
    // All three entry arrays change, but only the block on display needs a repaint now.
    SetAllIOUpdate(m_data, state);
    checksChanged();
}

void IONamesModel::SetAllChecks1Click()
{
    setBlockChecks(true);
}
void IONamesModel::ClearAllChecks1Click()
{
    setBlockChecks(false);
}
void IONamesModel::SetAllChecksAllBlocks1Click()
{
    setAllBlocksChecks(true);
}
void IONamesModel::ClearAllChecksAllBlocks1Click()
{
    setAllBlocksChecks(false);
}

void IONamesModel::DefaultAllnamesCurBlk1Click()
{
    // Nothing changes unless the user picks Ok; No is the default button.
    if (m_dialogs.message(MsgKind::Warning, T::OverrideNames, No | Ok, No) != Ok)
        return;
    // k walks the block's entries alongside the default rows; for example, the main-board entries
    // take MainBoardDefaultRow + 0 .. 3.
    const int first = SetupData::blockDefaultRow(m_block);
    int k = 0;
    for (tIOParmSettingsVar& entry : m_data.blockEntries(m_block)) {
        entry.IOName = IODefaultNames[static_cast<std::size_t>(first + k++)].Label;
        entry.IOUpdate = false;
    }
    emit dataChanged(index(1, NameColumn), index(rowCount() - 1, NameColumn));
    // Clears the block's checks again and emits the check-column repaint, which the name-column
    // dataChanged above does not cover.
    ClearAllChecks1Click();
}

void IONamesModel::DefaultAllnamesAllBlocks1Click()
{
    if (m_dialogs.message(MsgKind::Warning, T::OverrideNamesAllBlocks, No | Ok, No) != Ok)
        return;
    // Names in every block return to their defaults, but afterwards only the displayed block has
    // its checks cleared.
    DefaultAllnamesAllBlocks(m_data);
    emit dataChanged(index(1, NameColumn), index(rowCount() - 1, NameColumn));
    ClearAllChecks1Click();
}

QStringList IONamesModel::mimeTypes() const
{
    // The custom type comes first; plain text serves drop targets that do not know it.
    return {QString::fromLatin1(IONameMimeType), QStringLiteral("text/plain")};
}

QMimeData* IONamesModel::mimeData(const QModelIndexList& indexes) const
{
    // The first valid entry row wins. If every index is a heading row or invalid, the result is
    // null and no drag starts.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.row() < 1)
            continue;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(IONameMimeType), EncodeIONameDrag({m_block, index.row()}));
        // The text is whatever that cell displays: the name for the name column, the row number
        // for column 0.
        mime->setText(data(index, Qt::DisplayRole).toString());
        return mime;
    }
    return nullptr;
}

} // namespace kfm
