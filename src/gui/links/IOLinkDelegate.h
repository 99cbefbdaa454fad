#pragma once

#include <QStyledItemDelegate>

namespace kfm {

// Draws the link grid's cell colours with black text and the always-visible drop-down button of
// the Link cells, and edits the Link cells through a drop-down list that opens at once.
class IOLinkDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    static bool isLinkList(const QModelIndex& index);
};

} // namespace kfm
