#pragma once

#include "StickContents.h"

#include <QAbstractTableModel>

namespace kfm {

// The stick's firmware for a read-only grid: one row per board, the stick's file, its version and
// date, the PC's version and how the two stand. Colours are the view's business: it reads
// ComparisonRole.
class StickFirmwareModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        DescriptionColumn,
        FileColumn,
        VersionColumn,
        DateColumn,
        TimeColumn,
        PCVersionColumn,
        ComparisonColumn,
        ColumnCount
    };
    // FirmwareComparison as int, on every cell of a row.
    static constexpr int ComparisonRole = Qt::UserRole + 1;

    explicit StickFirmwareModel(QObject* parent = nullptr);

    void setContents(const StickContents& contents);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::array<StickFirmware, SystemCount> m_firmware;
    bool m_filled = false;
    bool m_stickFound = false;
};

} // namespace kfm
