#pragma once

#include "SetupData.h"
#include "SetupTexts.h"

#include <QAbstractTableModel>
#include <QList>

#include <cstdint>
#include <functional>

namespace kfm {

// The parameter grid `ParmsSG`: row 0 the column headings, then per group one heading row and the
// group's parameters. Every edit goes straight into ParmSettings; the model keeps only the row map.
class ParmGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RowCount = 21;
    static constexpr int ColumnCount = 4;
    static constexpr int CaptionColumn = 1;
    static constexpr int ValueColumn = 2;
    static constexpr int CheckColumn = 3;
    // Columns a heading row spans, read at column 0 of that row; absent for other rows.
    static constexpr int SpanRole = Qt::UserRole + 1;
    // The editor kind of a cell (EditorKind as int).
    static constexpr int EditorRole = Qt::UserRole + 2;

    // Shown for each character of the server password; the edit role holds the text itself.
    static constexpr QChar PasswordBullet = SetupTexts::PasswordBullet;

    enum class EditorKind { None, Text, Time };
    // Shows the weekday dialog for the bit set; the dialog changes it in place.
    using SelectDays = std::function<void(std::uint16_t& days)>;

    explicit ParmGridModel(SetupData& data, QObject* parent = nullptr);

    void setSelectDays(SelectDays selectDays) { m_selectDays = std::move(selectDays); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The captions of row 0, for a screen reader's column headers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetupParmsSG();
    void UpdateParmsSG();
    void ParmsSGEditCellDone(int col, int row, const QString& text);
    void ParmsSGCheckBoxChange(int col, int row, bool state);
    Qt::Alignment ParmsSGGetAlignment(int row, int col) const;
    EditorKind ParmsSGGetEditorType(int col, int row) const;
    // Runs the weekday selection when the new row is the weekday row; the move always goes ahead.
    void ParmsSGRowChanging(int oldRow, int newRow);
    void SetAllChecksClick();
    void ClearAllChecksClick();

    bool isHeadingRow(int row) const;
    int rowOf(tMenuDefs parameter) const;
    const QList<tMenuDefs>& MenuDefsRowPntr() const { return m_rowMap; }

    std::uint16_t DaysOfTheWeek = 0;

private:
    void setAllChecks(bool state);
    tMenuDefs parameterAt(int row) const;

    SetupData& m_data;
    QList<tMenuDefs> m_rowMap;
    QList<int> m_groupOfHeadingRow; // group index per row, -1 for row 0 and parameter rows
    SelectDays m_selectDays;
};

} // namespace kfm
