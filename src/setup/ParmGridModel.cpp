/*
 * Maps SetupData's parameter settings onto a grid through a row map built in the constructor. Row
 * 0 heads the columns, then each MenuDefGroups group gets a heading row followed by its parameters
 * in enum order. data() answers the display, check and alignment roles and two custom roles
 * (heading span and editor kind) from that map. setData routes value edits and check toggles into
 * ParmSettings and emits dataChanged. Moving onto the weekday row runs the injected day selector,
 * which can rewrite the stored bit set; the result is kept as decimal text.
 */
#include "ParmGridModel.h"

#include "SetupTexts.h"

namespace kfm {

namespace T = SetupTexts;

ParmGridModel::ParmGridModel(SetupData& data, QObject* parent) : QAbstractTableModel(parent), m_data(data)
{
    SetupParmsSG();
}

void ParmGridModel::SetupParmsSG()
{
    beginResetModel();
    // m_rowMap and m_groupOfHeadingRow stay parallel, with one entry per row. Row 0 is marked
    // tmdHeading but has no group.
    m_rowMap = {tmdHeading};
    m_groupOfHeadingRow = {-1};
    // Each group gets a heading row, then the parameters from tmdSimPin to tmdReportWeekday whose
    // Group matches. With the MenuDefInfo table, group 0 lists Server Username, Server Password,
    // Outgoing Server, Outgoing Port and System Name/Location, in that order.
    for (int g = 0; g < static_cast<int>(MenuDefGroups.size()); ++g) {
        m_rowMap << tmdHeading;
        m_groupOfHeadingRow << g;
        for (int p = tmdSimPin; p <= tmdReportWeekday; ++p) {
            if (MenuDefInfo[p].Group != g)
                continue;
            m_rowMap << static_cast<tMenuDefs>(p);
            m_groupOfHeadingRow << -1;
        }
    }
    endResetModel();
}

int ParmGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowMap.size());
}

int ParmGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool ParmGridModel::isHeadingRow(int row) const
{
    // Rows outside the map are not heading rows.
    return row >= 0 && row < m_rowMap.size() && m_rowMap.at(row) == tmdHeading;
}

tMenuDefs ParmGridModel::parameterAt(int row) const
{
    // Out-of-range rows come back as tmdHeading, so edits, checks and editors are refused for them
    // just as for headings.
    return row >= 0 && row < m_rowMap.size() ? m_rowMap.at(row) : tmdHeading;
}

int ParmGridModel::rowOf(tMenuDefs parameter) const
{
    // Returns -1 when the parameter has no row.
    return static_cast<int>(m_rowMap.indexOf(parameter));
}

QVariant ParmGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    const tMenuDefs p = parameterAt(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Row 0 is tested first because it is also tmdHeading, and its group index of -1 must not
        // reach MenuDefGroups.
        if (row == 0)
            return col == CaptionColumn ? T::ParameterHeading
                   : col == ValueColumn ? T::ParameterValueHeading
                                        : QString();
        // The title is held in column 1; the merged cell starts at column 0 and shows it from there.
        if (p == tmdHeading)
            return col == CaptionColumn || (col == 0 && role == Qt::DisplayRole)
                       ? QString::fromLatin1(MenuDefGroups[m_groupOfHeadingRow.at(row)])
                       : QString();
        if (col == CaptionColumn)
            return QString::fromLatin1(MenuDefInfo[p].Caption);
        if (col == ValueColumn) {
            const QString& value = m_data.ParmSettings[p].ParmValue;
            // The password is no text for everyone looking at the screen; its editor shows it.
            if (p == tmdPassword && role == Qt::DisplayRole)
                return QString(value.size(), PasswordBullet);
            return value;
        }
        return QString();
    case Qt::CheckStateRole:
        if (col == CheckColumn && p != tmdHeading)
            return m_data.ParmSettings[p].IOUpdate ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (p == tmdHeading)
            return QVariant::fromValue(ParmsSGGetAlignment(row, col));
        return {};
    case SpanRole:
        // row > 0 keeps the column-heading row unmerged. Only column 0 of a group heading reports
        // a span, covering all ColumnCount columns.
        if (row > 0 && p == tmdHeading && col == 0)
            return ColumnCount;
        return {};
    case EditorRole:
        // Asked for any cell; anything other than a parameter's value cell yields
        // EditorKind::None.
        return static_cast<int>(ParmsSGGetEditorType(col, row));
    default:
        return {};
    }
}

QVariant ParmGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return data(index(0, section), role);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ParmGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Heading rows are never editable or checkable, whatever the column.
    if (parameterAt(index.row()) == tmdHeading)
        return f;
    if (index.column() == ValueColumn)
        f |= Qt::ItemIsEditable;
    if (index.column() == CheckColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ParmGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || parameterAt(index.row()) == tmdHeading)
        return false;
    if (index.column() == ValueColumn && role == Qt::EditRole) {
        ParmsSGEditCellDone(index.column(), index.row(), value.toString());
        return true;
    }
    if (index.column() == CheckColumn && role == Qt::CheckStateRole) {
        // Any state other than Qt::Checked clears the flag.
        ParmsSGCheckBoxChange(index.column(), index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}

void ParmGridModel::ParmsSGEditCellDone(int col, int row, const QString& text)
{
    const tMenuDefs p = parameterAt(row);
    if (col != ValueColumn || p == tmdHeading)
        return;
    // Storing a value also marks it for update. UpdateParmsSG then repaints the value and check
    // cells together.
    m_data.ParmSettings[p].ParmValue = text;
    m_data.ParmSettings[p].IOUpdate = true;
    UpdateParmsSG();
}

void ParmGridModel::ParmsSGCheckBoxChange(int col, int row, bool state)
{
    const tMenuDefs p = parameterAt(row);
    if (col != CheckColumn || p == tmdHeading)
        return;
    m_data.ParmSettings[p].IOUpdate = state;
    emit dataChanged(index(row, CheckColumn), index(row, CheckColumn), {Qt::CheckStateRole});
}

void ParmGridModel::UpdateParmsSG()
{
    // Covers the value and check columns of every row below the column headings, heading rows
    // included.
    emit dataChanged(index(1, ValueColumn), index(rowCount() - 1, CheckColumn));
}

Qt::Alignment ParmGridModel::ParmsSGGetAlignment(int row, int) const
{
    return parameterAt(row) == tmdHeading ? Qt::AlignCenter : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

ParmGridModel::EditorKind ParmGridModel::ParmsSGGetEditorType(int col, int row) const
{
    const tMenuDefs p = parameterAt(row);
    if (col != ValueColumn || p == tmdHeading)
        return EditorKind::None;
    // Only the report time gets the time editor; every other value is plain text.
    return p == tmdReportTime ? EditorKind::Time : EditorKind::Text;
}

void ParmGridModel::ParmsSGRowChanging(int, int newRow)
{
    // Only the destination row matters; leaving the weekday row does nothing.
    if (parameterAt(newRow) != tmdReportWeekday)
        return;
    tParmSettingsVar& weekday = m_data.ParmSettings[tmdReportWeekday];
    bool ok = false;
    // The stored text is read as decimal. Empty or non-numeric text becomes 0, meaning no days;
    // for example, "65" gives 65.
    const int stored = weekday.ParmValue.toInt(&ok, 10);
    DaysOfTheWeek = ok ? static_cast<std::uint16_t>(stored) : 0;
    // Without a selector, the stored text is only normalised, for example "abc" to "0".
    if (m_selectDays)
        m_selectDays(DaysOfTheWeek);
    // Written back even when unchanged, so the cell always holds the decimal form of the bit set.
    weekday.ParmValue = QString::number(DaysOfTheWeek);
    const int row = rowOf(tmdReportWeekday);
    emit dataChanged(index(row, ValueColumn), index(row, ValueColumn), {Qt::DisplayRole, Qt::EditRole});
}

void ParmGridModel::setAllChecks(bool state)
{
    // Every parameter's flag changes. The repaint starts at row 0, where heading rows report no
    // check state.
    for (tParmSettingsVar& p : m_data.ParmSettings)
        p.IOUpdate = state;
    emit dataChanged(index(0, CheckColumn), index(rowCount() - 1, CheckColumn), {Qt::CheckStateRole});
}

void ParmGridModel::SetAllChecksClick()
{
    setAllChecks(true);
}
void ParmGridModel::ClearAllChecksClick()
{
    setAllChecks(false);
}

} // namespace kfm
