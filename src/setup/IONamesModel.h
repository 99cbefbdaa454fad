#pragma once

#include "SetupData.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace kfm {

class Dialogs;

// The IO names grid `IO_NamesSG` for the block chosen in the block list `IONameRG`: row 0 the
// headings, row r entry r - 1 of the block. A drag source for the link editor; it takes no drops.
class IONamesModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 4;
    static constexpr int LabelColumn = 1;
    static constexpr int NameColumn = 2;
    static constexpr int CheckColumn = 3;

    IONamesModel(SetupData& data, Dialogs& dialogs, QObject* parent = nullptr);

    // Captions of the block list, in item order.
    static QStringList IONameRGItems();
    // Every text the label column shows for any block (headings and labels), and the headings of
    // the name column: the view lays the columns out for them once.
    static QStringList LabelColumnTexts();
    static QStringList NameHeadings();

    // Chooses the block of a block-list item; a negative item (none selected) does nothing.
    void IONameRGClick(int item);
    // Rebuilds the grid for the block on display.
    void refresh() { IONameRGClick(m_block); }
    tIOBlock block() const { return m_block; }
    tBoardNo AplBoardNo = tbn1;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The headings of row 0, for a screen reader's column headers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override
    {
        return false;
    }

    void IO_NamesSGEditCellDone(int col, int row, const QString& text);
    void IO_NamesSGCheckBoxChange(int col, int row, bool state);
    void SetAllChecks1Click();
    void ClearAllChecks1Click();
    void SetAllChecksAllBlocks1Click();
    void ClearAllChecksAllBlocks1Click();
    void DefaultAllnamesCurBlk1Click();
    void DefaultAllnamesAllBlocks1Click();

signals:
    // A name was edited in the grid: the IO link window, when shown, redisplays its links.
    void nameEdited();

private:
    void setBlockChecks(bool state);
    void setAllBlocksChecks(bool state);
    void checksChanged();

    SetupData& m_data;
    Dialogs& m_dialogs;
    tIOBlock m_block = ioKvIn1;
};

} // namespace kfm
