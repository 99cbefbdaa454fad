#pragma once

#include "StickContents.h"

#include <QAbstractTableModel>

namespace kfm {

// The parameter file's slots for a read-only grid: all 91, named as the parameter grid and the IO
// names editor name them, the stick's text beside the setup's with its mark. The view highlights a
// row whose StateRole is StickSlot::Differs; a proxy on StateRole can hide the slots the stick lacks.
class StickSlotsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SlotColumn, GroupColumn, CaptionColumn, StickColumn, SetupColumn, MarkColumn, ColumnCount };
    // StickSlot::State as int, on every cell of a row.
    static constexpr int StateRole = Qt::UserRole + 1;

    explicit StickSlotsModel(QObject* parent = nullptr);

    void setContents(const StickContents& contents);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<StickSlot> m_slots;
    bool m_stickFound = false;
};

} // namespace kfm
