/*
 * Paints and edits the cells of the IO link grid. The colour and text style are set in
 * initStyleOption, and paint adds a drop-down arrow to each editable Link cell. For those cells,
 * createEditor returns a combo box that commits and closes as soon as an entry is picked.
 * setEditorData and setModelData move the choice between combo and model as a position in the list
 * rather than as text. Other cells fall back to the standard editor.
 */
#include "IOLinkDelegate.h"

#include "links/IOLinkGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTimer>

namespace kfm {

namespace {

constexpr int LinkListWidth = 100;
constexpr int DropDownButtonWidth = 16;

} // namespace

bool IOLinkDelegate::isLinkList(const QModelIndex& index)
{
    // The same column can hold cells that are not editable, and those get neither the arrow nor
    // the combo box.
    return index.column() == IOLinkGridModel::ColLink && (index.flags() & Qt::ItemIsEditable);
}

void IOLinkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == IOLinkGridModel::ColNo) {
        // The fixed column looks like the header.
        option->backgroundBrush = option->palette.button();
        return;
    }
    const QVariant rgb = index.data(IOLinkGridModel::BackgroundRgbRole);
    if (!rgb.isValid())
        return;
    const quint32 value = rgb.value<quint32>();
    // HighlightColour is a marker meaning "use the palette's highlight". Any other value is an RGB
    // that is made fully opaque: 0x00FFFF00 becomes 0xFFFFFF00, which is opaque yellow.
    option->backgroundBrush = value == IOLinkGridModel::HighlightColour ? option->palette.highlight()
                                                                        : QBrush(QColor(QRgb(0xFF000000u | value)));
    // On a fixed coloured background the theme's text colour could be unreadable, selected or not.
    option->palette.setColor(QPalette::Text, Qt::black);
    option->palette.setColor(QPalette::HighlightedText, Qt::black);
}

void IOLinkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!isLinkList(index))
        return;
    QStyleOption arrow;
    // The arrow fills the cell's rightmost 16 pixels and is drawn whether or not an editor is
    // open.
    arrow.rect =
        QRect(option.rect.right() - DropDownButtonWidth, option.rect.top(), DropDownButtonWidth, option.rect.height());
    arrow.palette = option.palette;
    arrow.palette.setColor(QPalette::ButtonText, Qt::black);
    arrow.state = QStyle::State_Enabled;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
}

QWidget* IOLinkDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    if (!isLinkList(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("IOLinkSGCombo"));
    combo->addItems(index.data(IOLinkGridModel::LinkChoicesRole).toStringList());
    combo->setMinimumWidth(LinkListWidth);
    // Picking an entry, even the current one, commits it and closes the editor at once. The
    // const_cast is needed because the delegate's signals are not const.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto* self = const_cast<IOLinkDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    // One click on the cell opens the list.
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
    return combo;
}

void IOLinkDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A value that is not among the choices gives -1 and leaves nothing selected.
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void IOLinkDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The model receives the position in the list, not its text. With nothing selected,
        // nothing is written.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentIndex(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace kfm
