#pragma once

#include "setup/IONameMime.h"
#include "setup/SetupData.h"
#include "shell/Dialogs.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

namespace kfm {

// The link grid `IOLinkSG`: one row per linked input (one row for an output without inputs) and an
// empty last row, built from `LinkData` by DisplayLinks. Every edit goes straight into `LinkData`.
class IOLinkGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColNo, ColInputBoard, ColInput, ColLink, ColOutput, ColOutputBoard, ColSMS, ColReport, ColOutputNo };
    static constexpr int ColumnCount = 9;

    enum Role {
        RowSpanRole = Qt::UserRole + 1, // on the top cell of a merged run: the number of rows it covers
        BackgroundRgbRole,              // 0xRRGGBB, or HighlightColour; none keeps the grid's default
        LinkChoicesRole,                // the texts the Link drop-down offers
    };
    static constexpr quint32 HighlightColour = 0x1000000; // the system's selection highlight colour

    struct Span
    {
        int row;
        int column;
        int rowCount;
        friend bool operator==(const Span&, const Span&) = default;
    };

    IOLinkGridModel(SetupData& data, Dialogs& dialogs, QObject* parent = nullptr);

    void DisplayLinks();

    // One entry per data row: the input the row shows, -1 for the row of an output without inputs.
    const QList<int>& TempInputArray() const { return m_tempInputArray; }
    int dataRowCount() const { return int(m_rowOutputs.size()); }
    // The output number of a row (what column 8 shows, minus one); -1 for the empty last row.
    int outputOfRow(int row) const;
    const QList<Span>& spans() const { return m_spans; }

    std::optional<quint32> IOLinkSGGetCellColor(int row, int column) const;
    bool IOLinkSGCanEditCell(int row, int column) const;
    QStringList IOLinkSGGetEditorProp(int row) const;
    void IOLinkSGComboChange(int row, int k);
    void IOLinkSGCheckBoxChange(int row, int column, bool checked);
    // A name of the IO names grid dropped on `row` (-1: below the rows). Returns whether it was accepted.
    bool IOLinkSGOleDrop(const IONameDrag& drag, int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* mime, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    bool hasInput(int row) const;
    QString cellText(int row, int column) const;
    void outputChanged(int output, int column);

    SetupData& m_data;
    Dialogs& m_dialogs;
    QList<int> m_rowOutputs;
    QList<int> m_tempInputArray;
    QList<int> m_rowNumbers; // column 0: the grid row number on rows that show an input, else 0
    QList<Span> m_spans;
};

} // namespace kfm
