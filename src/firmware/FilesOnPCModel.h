#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <array>

namespace kfm {

// The grid FilesonPCSG of a board page: two fixed heading rows, then one row per catalogue entry.
// Every cell is read-only; selection goes by whole data rows, and its highlight is switched by the
// page (off on activation, on with a row click).
class FilesOnPCModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int FixedRows = 2;
    static constexpr int ColumnCount = 5;
    static constexpr std::array<int, ColumnCount> ColumnWidths = {18, 200, 50, 88, 88};
    static constexpr int FixedRowHeight = 22;
    // QSize(columns, rows) of a merged cell at its top-left cell; other cells answer nothing.
    static constexpr int SpanRole = Qt::UserRole + 1;
    // True for the heading rows, which the view draws bold like fixed rows.
    static constexpr int FixedRowRole = Qt::UserRole + 2;

    explicit FilesOnPCModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The layout of SetupFilesonPCSG: headings, merged "Options on PC" cell, no data rows.
    void SetupFilesonPCSG();
    void setRowCountTo(int rows);
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    void clearRow(int row);

    bool highlight() const { return m_highlight; }
    void setHighlight(bool on);

signals:
    void highlightChanged(bool on);

private:
    QList<QStringList> m_cells;
    bool m_highlight = false;
};

} // namespace kfm
