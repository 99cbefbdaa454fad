/*
 * Keeps the text of a catalogue grid as a list of rows of strings and serves it to a Qt view. The
 * first two rows are headings laid down by SetupFilesonPCSG; rows after them are data rows that
 * setCell and setRowCountTo grow or shrink. Besides display text, data reports whether a row is
 * fixed, the span of the merged top-left heading cell and, for heading rows only, a size hint
 * built from ColumnWidths. The highlight flag is separate state that only signals when it really
 * changes.
 */
#include "FilesOnPCModel.h"

#include "FirmwareTexts.h"

#include <QSize>

namespace kfm {

FilesOnPCModel::FilesOnPCModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Lays the headings down at once, so a new model already has its two fixed rows and no data
    // rows.
    SetupFilesonPCSG();
}

int FilesOnPCModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and the count includes the two heading rows.
    return parent.isValid() ? 0 : int(m_cells.size());
}

int FilesOnPCModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FilesOnPCModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const bool fixed = index.row() < FixedRows;
    switch (role) {
    case Qt::DisplayRole:
        return m_cells[index.row()][index.column()];
    case FixedRowRole:
        return fixed;
    case SpanRole:
        // The merged heading covers columns 0 to 3 of the first row; column 4 of that row stays a
        // cell of its own.
        if (index.row() == 0 && index.column() == 0)
            return QSize(4, 1);
        return {};
    case Qt::SizeHintRole:
        if (fixed)
            return QSize(ColumnWidths[std::size_t(index.column())], FixedRowHeight);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags FilesOnPCModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Heading rows are enabled but not selectable, so a selection can only land on data rows.
    if (index.row() < FixedRows)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FilesOnPCModel::SetupFilesonPCSG()
{
    // The whole row list is replaced, so any data rows are dropped and exactly two rows remain.
    beginResetModel();
    m_cells.clear();
    // ColumnCount empty cells, of which only column 0 gets text.
    QStringList heading(ColumnCount);
    heading[0] = QString::fromLatin1(FirmwareTexts::OptionsOnPC);
    m_cells.append(heading);
    QStringList columns;
    // ColumnHeadings has five entries, one per column, so the second heading row fills every cell.
    for (const char* text : FirmwareTexts::ColumnHeadings)
        columns.append(QString::fromLatin1(text));
    m_cells.append(columns);
    endResetModel();
}

void FilesOnPCModel::setRowCountTo(int rows)
{
    // Heading rows are never removed: setRowCountTo(0) still leaves 2 rows.
    rows = std::max(rows, int(FixedRows));
    const int now = int(m_cells.size());
    if (rows > now) {
        // E.g. going from 2 to 5 rows announces and appends rows 2 to 4, each with ColumnCount
        // empty cells.
        beginInsertRows({}, now, rows - 1);
        while (m_cells.size() < rows)
            m_cells.append(QStringList(ColumnCount));
        endInsertRows();
    } else if (rows < now) {
        // Drops the trailing rows from `rows` to the old last row.
        beginRemoveRows({}, rows, now - 1);
        m_cells.resize(rows);
        endRemoveRows();
    }
}

void FilesOnPCModel::setCell(int row, int column, const QString& text)
{
    // Writing past the end grows the table first: setCell(6, ...) on 3 rows adds rows 3 to 6.
    if (row >= rowCount())
        setRowCountTo(row + 1);
    m_cells[row][column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

QString FilesOnPCModel::cell(int row, int column) const
{
    // Out-of-range reads give empty text instead of indexing m_cells.
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    return m_cells[row][column];
}

void FilesOnPCModel::clearRow(int row)
{
    // Goes through setCell, so each cell emits its own dataChanged and a row past the end is
    // created.
    for (int column = 0; column < ColumnCount; ++column)
        setCell(row, column, {});
}

void FilesOnPCModel::setHighlight(bool on)
{
    // A repeated value emits nothing.
    if (m_highlight == on)
        return;
    m_highlight = on;
    emit highlightChanged(on);
}

} // namespace kfm
