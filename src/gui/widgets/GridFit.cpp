/*
 * Computes the pixel sizes that cells, columns, headers and tables need at the current font and
 * style, and shows a tooltip for cells whose text is cut. CellWidthFor is the base measure: the
 * text's advance, the style's margin on both sides and the grid line. FittedColumnWidth and
 * FittedRowHeight only ever raise the size they are given. ColumnTexts collects a column's display
 * texts to feed them. The tooltip filter reuses CellWidthFor to decide whether a cell's text fits.
 */
#include "GridFit.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolTip>

#include <cmath>

namespace kfm {

namespace {

// The item view style leaves this much room left and right of a cell's text (QCommonStyle's
// text margin).
int textMargin(const QAbstractItemView* view)
{
    // A focus frame margin of 2 gives 3 pixels on each side of the text.
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// One pixel for the line a table draws when its grid is shown, none for other views.
int gridLine(const QAbstractItemView* view)
{
    const auto* table = qobject_cast<const QTableView*>(view);
    return table && table->showGrid() ? 1 : 0;
}

class ElidedToolTipFilter final : public QObject
{
public:
    // Parented to the view, so it is deleted with it; it is installed on the viewport, which
    // receives the tooltip events.
    explicit ElidedToolTipFilter(QAbstractItemView* view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets every other event, and tooltips elsewhere, pass on unchanged.
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // A tooltip of the model's own wins.
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = m_view->visualRect(index);
        // The text fits: any tooltip is hidden and the event is consumed, so no default tooltip
        // appears. The grid line is added to the cell's width because CellWidthFor counts it too.
        if (text.isEmpty() || CellWidthFor(m_view, text) <= cell.width() + gridLine(m_view)) {
            QToolTip::hideText();
            return true;
        }
        // Passing the cell's rect hides the tooltip once the mouse leaves that cell.
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

int CellWidthFor(const QAbstractItemView* view, const QString& text, bool bold)
{
    QFont font = view->font();
    font.setBold(bold);
    // Glyph advances are fractional; one pixel more keeps the last one from being elided.
    const int textWidth = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
    return textWidth + 2 * textMargin(view) + gridLine(view);
}

int FittedColumnWidth(const QAbstractItemView* view, int width, const QStringList& texts, bool bold)
{
    for (const QString& text : texts)
        width = std::max(width, CellWidthFor(view, text, bold));
    return width;
}

int FittedHeaderWidth(const QHeaderView* header, int section, int width)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.orientation = header->orientation();
    // Without a model the caption is empty, so the width comes only from what the style adds
    // around the section.
    option.text = header->model() ? header->model()->headerData(section, header->orientation()).toString() : QString();
    const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    return std::max(width, needed.width());
}

int FittedRowHeight(const QAbstractItemView* view, int height)
{
    // A font height of 13, 3-pixel margins and a grid line need 13 + 6 + 1 = 20.
    return std::max(height, view->fontMetrics().height() + 2 * textMargin(view) + gridLine(view));
}

QStringList ColumnTexts(const QAbstractItemModel* model, int column, int firstRow)
{
    QStringList texts;
    // A firstRow at or past rowCount gives an empty list.
    for (int row = firstRow; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data(Qt::DisplayRole).toString());
    return texts;
}

int TableWidthFor(const QTableView* view)
{
    int width = 2 * view->frameWidth();
    for (int column = 0; column < view->model()->columnCount(); ++column)
        width += view->columnWidth(column);
    // The bar's width is counted unless the policy is ScrollBarAlwaysOff, so the table has room
    // for it before it appears.
    if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += view->verticalScrollBar()->sizeHint().width();
    return width;
}

void ShowElidedTextAsToolTip(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new ElidedToolTipFilter(view));
}

} // namespace kfm
