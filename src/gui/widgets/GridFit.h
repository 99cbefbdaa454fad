#pragma once

#include <QStringList>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QTableView;

namespace kfm {

// The grids' pixel sizes are their layout at 8-point Tahoma. At another font (DejaVu Sans, Segoe UI,
// a larger size) a column grows so that the texts it must show whole fit; it never gets narrower
// than its given width. Texts the user types stay at the given width and show elided.

// Width a cell of `view` needs to show `text` whole: text, the cell's margins and the grid line.
int CellWidthFor(const QAbstractItemView* view, const QString& text, bool bold = false);
// `width`, or wider when one of `texts` needs it.
int FittedColumnWidth(const QAbstractItemView* view, int width, const QStringList& texts, bool bold = false);
// `width`, or wider when the header's caption of `section` needs it.
int FittedHeaderWidth(const QHeaderView* header, int section, int width);
// `height`, or taller when the font needs it.
int FittedRowHeight(const QAbstractItemView* view, int height);

// The texts column `column` shows from `firstRow` on.
QStringList ColumnTexts(const QAbstractItemModel* model, int column, int firstRow = 0);

// Width of a table whose columns are laid out: the columns, the frame and the vertical scroll bar.
int TableWidthFor(const QTableView* view);

// A cell too narrow for its text shows the whole text as its tooltip.
void ShowElidedTextAsToolTip(QAbstractItemView* view);

} // namespace kfm
