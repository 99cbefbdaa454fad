#pragma once

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <functional>

namespace kfm::test {

// The widget tests measure with DejaVu Sans, Debian's desktop font; a missing font would measure
// something else and prove nothing.
inline QFont DejaVuSans(int points)
{
    return QFont(QStringLiteral("DejaVu Sans"), points);
}
inline bool HasDejaVuSans()
{
    return QFontInfo(DejaVuSans(9)).family() == QStringLiteral("DejaVu Sans");
}

// Texts that the grid cuts short, as "row,column: text": a cell's text must fit its cell (a merged
// one its whole span) less the margins the item view style leaves left and right of it.
inline QStringList CutOffCells(const QTableView* view, const std::function<bool(const QModelIndex&)>& mustFit,
                               const std::function<bool(const QModelIndex&)>& bold = {})
{
    QStringList cut;
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || !mustFit(index))
                continue;
            QFont font = view->font();
            font.setBold(bold && bold(index));
            const qreal needed = QFontMetricsF(font).horizontalAdvance(text);
            const int room = view->visualRect(index).width() - 2 * margin;
            if (needed > room)
                cut << QStringLiteral("%1,%2: %3 (%4 > %5)").arg(row).arg(column).arg(text).arg(needed).arg(room);
        }
    }
    return cut;
}

// Header captions the header cuts short.
inline QStringList CutOffHeaders(const QTableView* view)
{
    QStringList cut;
    const QHeaderView* header = view->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
        const QString text = view->model()->headerData(section, Qt::Horizontal).toString();
        const qreal needed = QFontMetricsF(header->font()).horizontalAdvance(text);
        if (needed > header->sectionSize(section) - 2 * margin)
            cut << QStringLiteral("%1: %2").arg(section).arg(text);
    }
    return cut;
}

} // namespace kfm::test
