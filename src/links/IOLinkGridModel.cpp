/*
 * Turns the setup's LinkData into a flat table for a Qt view and writes every edit straight back
 * into that SetupData. DisplayLinks rebuilds three parallel per-row lists (output, input, shown
 * number) and the list of merged cells, and every read goes through them; until it runs, the grid
 * has only its empty last row. data() serves texts, check states, colours, merge heights and Link
 * choices through custom roles. setData and drops change LinkData: drops rebuild the grid, while
 * combo and check edits only signal the cells that changed.
 */
#include "IOLinkGridModel.h"

#include "LinkRules.h"
#include "LinkTexts.h"

#include <QMimeData>
#include <QSize>

#include <array>

namespace kfm {

namespace {

// Packs three channels of 0..255 into 0xRRGGBB, the form BackgroundRgbRole carries; rgb(1, 2, 3)
// gives 0x010203.
constexpr quint32 rgb(int r, int g, int b)
{
    return quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// The highlight marker lies above 24 bits, so it never equals a packed rgb value and a view can
// tell it apart.
constexpr quint32 Highlight = IOLinkGridModel::HighlightColour;

// Indexed by block: the input board column takes the input block number modulo 4, the output board
// column the output block number as it is.
constexpr std::array<quint32, 4> BoardColours{rgb(192, 220, 192), rgb(255, 255, 0), rgb(160, 160, 164), Highlight};

// Indexed by an input's line on its board, so the same line gets the same colour on every input
// board.
constexpr std::array<quint32, 12> InputColours{
    rgb(192, 192, 192), rgb(0, 255, 255), rgb(166, 202, 240), rgb(0, 255, 0), rgb(192, 192, 192), rgb(255, 0, 255),
    rgb(192, 220, 192), rgb(255, 255, 0), rgb(160, 160, 164), Highlight,      rgb(245, 245, 220), rgb(255, 228, 181)};

constexpr std::array<quint32, 6> OutputColours{rgb(192, 192, 192), rgb(0, 255, 255),   rgb(166, 202, 240),
                                               rgb(0, 255, 0),     rgb(192, 192, 192), rgb(255, 0, 255)};

// Only the height of each column header's size hint; the widths come from LinkTexts.
constexpr int RowHeight = 22;

} // namespace

IOLinkGridModel::IOLinkGridModel(SetupData& data, Dialogs& dialogs, QObject* parent)
    : QAbstractTableModel(parent), m_data(data), m_dialogs(dialogs)
{}

// The rebuild runs inside a model reset, so views drop every index and span they held.
void IOLinkGridModel::DisplayLinks()
{
    beginResetModel();
    m_rowOutputs.clear();
    m_tempInputArray.clear();
    m_rowNumbers.clear();
    m_spans.clear();
    // Outputs are visited in number order, so rows come out sorted by output and an output's rows
    // are always adjacent, which the span loops rely on.
    for (int o = 0; o < OutputCount; ++o) {
        tLinkData& link = m_data.LinkData[o];
        // A negative Output marks an unused slot; only outputs set by a drop or by loaded data get
        // rows.
        if (link.Output < 0)
            continue;
        // The stored link code is corrected to fit the input count before it is shown, so this
        // display also changes LinkData.
        NormaliseLink(link);
        const int n = int(link.Input.size());
        const int first = int(m_rowOutputs.size());
        // An output without inputs still gets one row so inputs can be dropped on it; input -1 and
        // number 0 leave its input and No cells empty.
        if (n == 0) {
            m_rowOutputs << o;
            m_tempInputArray << -1;
            m_rowNumbers << 0;
            continue;
        }
        // Link, output name and both boxes belong to the output, not to an input, so with several
        // inputs they are merged over its n rows from its first row.
        if (n > 1) {
            for (const int column : {ColLink, ColOutput, ColSMS, ColReport})
                m_spans.append({first, column, n});
        }
        for (const std::uint8_t input : link.Input) {
            // The number is taken before the append, so it is the row's 1-based position: the
            // third data row shows 3.
            m_rowNumbers << int(m_rowOutputs.size()) + 1;
            m_rowOutputs << o;
            m_tempInputArray << input;
        }
    }
    // "Output Board" once over every run of rows whose outputs lie on the same block.
    for (int start = 0; start < m_rowOutputs.size();) {
        // Example: rows for outputs 0, 0 and 1, all on one block, give one span of three rows from
        // row 0; a row whose output is on the next block starts a new run.
        int end = start + 1;
        while (end < m_rowOutputs.size() &&
               m_rowOutputs[end] / OutputsPerBoard == m_rowOutputs[start] / OutputsPerBoard)
            ++end;
        // A run of a single row needs no merge.
        if (end - start > 1)
            m_spans.append({start, ColOutputBoard, end - start});
        start = end;
    }
    endResetModel();
}

int IOLinkGridModel::outputOfRow(int row) const
{
    // Any row outside the data rows, the empty last row and -1 included, has no output.
    return row >= 0 && row < m_rowOutputs.size() ? m_rowOutputs[row] : -1;
}

bool IOLinkGridModel::hasInput(int row) const
{
    // False for the empty last row and for the row of an output without inputs.
    return row >= 0 && row < m_tempInputArray.size() && m_tempInputArray[row] >= 0;
}

std::optional<quint32> IOLinkGridModel::IOLinkSGGetCellColor(int row, int column) const
{
    // The No column and rows without an input keep the grid's default background.
    if (column == ColNo || !hasInput(row))
        return std::nullopt;
    const int i = m_tempInputArray[row];
    const int o = m_rowOutputs[row];
    switch (column) {
    case ColInputBoard:
        // The modulo keeps the index inside the four board colours, whichever block the input lies
        // on.
        return BoardColours[(i / InputsPerBoard) % 4];
    case ColInput:
        return InputColours[i % InputsPerBoard];
    case ColOutputBoard:
        return BoardColours[o / OutputsPerBoard];
    default:
        // Link, Output, SMS, Report and the output number all take the colour of the output's
        // line.
        return OutputColours[o % OutputsPerBoard];
    }
}

// Both flags() and setData go through this, so it alone decides what a user can change.
bool IOLinkGridModel::IOLinkSGCanEditCell(int row, int column) const
{
    // The Link list and the boxes only where a row shows both an input and its output; an input number
    // from a file beyond the input boards shows no name.
    return (column == ColLink || column == ColSMS || column == ColReport) && hasInput(row) &&
           m_tempInputArray[row] < InputCount;
}

QStringList IOLinkGridModel::IOLinkSGGetEditorProp(int row) const
{
    // The choices follow the output's current input count, so they switch as soon as a second
    // input is added.
    const int o = outputOfRow(row);
    if (o < 0)
        return {};
    return LinkChoices(m_data.LinkData[o].Input.size());
}

void IOLinkGridModel::IOLinkSGComboChange(int row, int k)
{
    const int o = outputOfRow(row);
    // k indexes the list the drop-down shows, so it is checked against that same list before being
    // turned into a code.
    if (o < 0 || k < 0 || k >= IOLinkSGGetEditorProp(row).size())
        return;
    tLinkData& link = m_data.LinkData[o];
    link.Link = std::uint8_t(LinkCodeOfChoice(link.Input.size(), k));
    // Rows and spans stay the same, so only the output's cells are signalled, without a rebuild.
    outputChanged(o, ColLink);
}

void IOLinkGridModel::IOLinkSGCheckBoxChange(int row, int column, bool checked)
{
    const int o = outputOfRow(row);
    if (o < 0)
        return;
    tLinkData& link = m_data.LinkData[o];
    // Any other column is ignored and nothing is signalled.
    if (column == ColSMS)
        link.SMS = checked ? 1 : 0;
    else if (column == ColReport)
        link.Report = checked ? 1 : 0;
    else
        return;
    outputChanged(o, column);
}

bool IOLinkGridModel::IOLinkSGOleDrop(const IONameDrag& drag, int row)
{
    // drag.row counts from 1 within its block; a row past the block's line count, or a name from
    // the excluded block, is refused, so the view shows a failed drop.
    if (drag.block == ioKelvor140 || drag.row < 1 || drag.row > BlockLineCount(drag.block))
        return false;
    // Input blocks come first in the block order, so every block up to the fourth input block is
    // an input block.
    if (drag.block <= ioKvIn4) {
        const int o = outputOfRow(row);
        // On the empty last row, or below the rows, there is no output to attach to; returning
        // true counts the drop as handled after the message.
        if (o < 0) {
            m_dialogs.inform(QString::fromLatin1(LinkTexts::SetAnOutputFirst));
            return true;
        }
        QList<std::uint8_t>& inputs = m_data.LinkData[o].Input;
        // At InputCount inputs the output is full; the message shows its 1-based number and that
        // limit.
        if (inputs.size() >= InputCount) {
            m_dialogs.inform(QString::fromLatin1(LinkTexts::OutputInputsFull).arg(o + 1).arg(InputCount));
            return true;
        }
        // Appended, so after the rebuild the new input is the output's last row; duplicates are
        // not checked here.
        inputs.append(std::uint8_t(InputNumber(drag.block, drag.row - 1)));
    } else {
        // An output name marks its own slot as used by storing its own number there, whichever row
        // it was dropped on.
        const int b = OutputNumber(drag.block, drag.row - 1);
        m_data.LinkData[b].Output = std::int8_t(b);
    }
    // The set of rows has changed, so the whole grid is rebuilt instead of signalled.
    DisplayLinks();
    return true;
}

void IOLinkGridModel::outputChanged(int output, int column)
{
    // An output with several inputs fills several rows, so each of them is signalled, not just the
    // merged top cell.
    for (int row = 0; row < m_rowOutputs.size(); ++row) {
        if (m_rowOutputs[row] == output)
            emit dataChanged(index(row, column), index(row, column));
    }
}

int IOLinkGridModel::rowCount(const QModelIndex& parent) const
{
    // One extra row after the data rows: the empty last row.
    return parent.isValid() ? 0 : int(m_rowOutputs.size()) + 1;
}

int IOLinkGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString IOLinkGridModel::cellText(int row, int column) const
{
    const int o = outputOfRow(row);
    if (o < 0)
        return {};
    // -1 stands for no input, so the input cases below show nothing.
    const int i = hasInput(row) ? m_tempInputArray[row] : -1;
    const tLinkData& link = m_data.LinkData[o];
    switch (column) {
    case ColNo:
        return i >= 0 ? QString::number(m_rowNumbers[row]) : QString();
    case ColInputBoard:
        // An input number past the last board can only come from a file; it has no name to show.
        return i >= 0 && i < InputCount ? QString::fromLatin1(IOBlockNames[ioKvIn1 + i / InputsPerBoard]) : QString();
    case ColInput:
        return i >= 0 && i < InputCount ? m_data.InputDefs[i].IOName : QString();
    // Output-level values repeat on every row of the output; the spans from DisplayLinks let a
    // view draw them once.
    case ColLink:
        return LinkText(link.Link);
    case ColOutput:
        return m_data.OutputDefs[o].IOName;
    case ColOutputBoard:
        return QString::fromLatin1(IOBlockNames[ioKvOut1 + o / OutputsPerBoard]);
    case ColOutputNo:
        return QString::number(o + 1);
    default:
        return {};
    }
}

QVariant IOLinkGridModel::data(const QModelIndex& index, int role) const
{
    // Only indexes of this model within rowCount and columnCount get past this check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, column);
    case Qt::CheckStateRole:
        // Boxes exist only on rows with an input, as in IOLinkSGCanEditCell.
        if ((column == ColSMS || column == ColReport) && hasInput(row)) {
            const tLinkData& link = m_data.LinkData[m_rowOutputs[row]];
            return (column == ColSMS ? link.SMS : link.Report) != 0 ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case BackgroundRgbRole:
        if (const auto colour = IOLinkSGGetCellColor(row, column))
            return *colour;
        return {};
    case RowSpanRole:
        // Only the top cell of a merge carries its height; every other cell returns none.
        for (const Span& span : m_spans) {
            if (span.row == row && span.column == column)
                return span.rowCount;
        }
        return {};
    case LinkChoicesRole:
        // The choices are served only where the Link cell is editable.
        if (column == ColLink && IOLinkSGCanEditCell(row, column))
            return IOLinkSGGetEditorProp(row);
        return {};
    default:
        return {};
    }
}

bool IOLinkGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !IOLinkSGCanEditCell(index.row(), index.column()))
        return false;
    if (index.column() == ColLink && role == Qt::EditRole) {
        const QStringList choices = IOLinkSGGetEditorProp(index.row());
        // A view may return either the chosen text or its index; a text not in the list gives -1
        // and is refused below.
        const int k = value.typeId() == QMetaType::QString ? int(choices.indexOf(value.toString())) : value.toInt();
        if (k < 0 || k >= choices.size())
            return false;
        IOLinkSGComboChange(index.row(), k);
        return true;
    }
    // Only SMS and Report reach this, since the edit check let through Link and these two alone.
    if (index.column() != ColLink && role == Qt::CheckStateRole) {
        IOLinkSGCheckBoxChange(index.row(), index.column(), value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}

Qt::ItemFlags IOLinkGridModel::flags(const QModelIndex& index) const
{
    // The area below the rows has an invalid index; allowing drops there lets names be dropped
    // past the last row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (IOLinkSGCanEditCell(index.row(), index.column()))
        flags |= index.column() == ColLink ? Qt::ItemIsEditable : Qt::ItemIsUserCheckable;
    return flags;
}

QVariant IOLinkGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the nine columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(LinkTexts::IOLinkColumns[section].caption);
    if (role == Qt::SizeHintRole)
        return QSize(LinkTexts::IOLinkColumns[section].width, RowHeight);
    return {};
}

QStringList IOLinkGridModel::mimeTypes() const
{
    return {QString::fromLatin1(IONameMimeType)};
}

Qt::DropActions IOLinkGridModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool IOLinkGridModel::canDropMimeData(const QMimeData* mime, Qt::DropAction, int, int, const QModelIndex&) const
{
    // The payload is decoded here too, so data of the right type that cannot be decoded is refused
    // before any drop.
    if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(IONameMimeType)))
        return false;
    const auto drag = DecodeIONameDrag(mime->data(QString::fromLatin1(IONameMimeType)));
    return drag && drag->block != ioKelvor140;
}

bool IOLinkGridModel::dropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent)
{
    if (!canDropMimeData(mime, action, row, column, parent))
        return false;
    const auto drag = DecodeIONameDrag(mime->data(QString::fromLatin1(IONameMimeType)));
    // On an item the drop goes to that item's row; between rows Qt passes the insertion row with
    // an invalid parent, which selects the output of the row below the gap, or no output past the
    // end.
    return IOLinkSGOleDrop(*drag, parent.isValid() ? parent.row() : row);
}

} // namespace kfm
