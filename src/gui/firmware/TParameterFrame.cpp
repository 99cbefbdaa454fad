#include "TParameterFrame.h"

#include "firmware/BoardPage.h"
#include "gui/widgets/GridFit.h"
#include "gui/widgets/WindowFont.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kfm {

namespace {

constexpr int FrameWidth = 957;
constexpr int FrameHeight = 324;
constexpr int GridTop = 3;
constexpr int GridWidth = 450;
constexpr int GridHeight = 318;
constexpr int GapWidth = 54;

// Heading rows look like the fixed rows of a string grid: bold.
class FixedRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(FilesOnPCModel::FixedRowRole).toBool())
            option->font.setBold(true);
    }
};

} // namespace

TParameterFrame::TParameterFrame(BoardPage& page, QWidget* parent)
    : QWidget(parent), m_page(page), m_grid(new QTableView(this)), m_memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TParameterFrame"));

    m_grid->setObjectName(QStringLiteral("FilesonPCSG"));
    m_grid->setAccessibleName(QStringLiteral("Firmware files on the PC"));
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(11);
    m_grid->setFont(gridFont);
    m_grid->setModel(&page.model());
    m_grid->setItemDelegate(new FixedRowDelegate(m_grid));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A scroll bar only where a browsed file's long name needs one; the columns fit the rest.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setMouseTracking(true); // hovered rows are highlighted
    // Tab leaves the grid; Enter or Space on a row chooses its firmware as a click does.
    m_grid->setTabKeyNavigation(false);
    m_grid->installEventFilter(this);
    ShowElidedTextAsToolTip(m_grid);

    m_memo->setObjectName(QStringLiteral("FileInfoMemo"));
    m_memo->setAccessibleName(QStringLiteral("File information"));
    m_memo->setFont(DetailsFont());
    m_memo->setReadOnly(true);
    m_memo->setTextInteractionFlags(Qt::NoTextInteraction);
    // Disabled, so it can be neither edited nor selected, but read as easily as any text: black on
    // the base colour rather than the greyed text of a disabled control.
    m_memo->setEnabled(false);
    QPalette palette = m_memo->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    m_memo->setPalette(palette);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setFrameShape(QFrame::Box);

    auto* model = &page.model();
    connect(model, &QAbstractItemModel::modelReset, this, &TParameterFrame::applyLayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TParameterFrame::applyLayout);
    connect(model, &QAbstractItemModel::dataChanged, this, &TParameterFrame::applyLayout);
    connect(model, &FilesOnPCModel::highlightChanged, this, &TParameterFrame::applyHighlight);
    connect(m_grid, &QTableView::clicked, this, &TParameterFrame::chooseRow);
    applyLayout();
    applyHighlight(model->highlight());
}

void TParameterFrame::chooseRow(const QModelIndex& index)
{
    m_page.FrameFilesonPCSGClickCell(index.row(), index.column());
    refresh();
    emit rowClicked(index.row());
}

bool TParameterFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            m_grid->currentIndex().isValid()) {
            chooseRow(m_grid->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TParameterFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        applyLayout();
    QWidget::changeEvent(event);
}

void TParameterFrame::applyLayout()
{
    m_grid->clearSpans();
    const QAbstractItemModel* model = m_grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QSize span = model->index(row, column).data(FilesOnPCModel::SpanRole).toSize();
            if (span.isValid() && (span.width() > 1 || span.height() > 1))
                m_grid->setSpan(row, column, span.height(), span.width());
        }
    // The headings (bold) and what the catalogue lists show whole; a browsed file's name is the
    // user's and shows elided, whole in its tooltip.
    const QString browsed = QFileInfo(m_page.BrowsedFile).fileName();
    for (int column = 0; column < FilesOnPCModel::ColumnCount; ++column) {
        int width = FilesOnPCModel::ColumnWidths[std::size_t(column)];
        for (int row = 0; row < model->rowCount(); ++row) {
            if (m_grid->columnSpan(row, column) > 1)
                continue;
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (column == 1 && !browsed.isEmpty() && text == browsed)
                continue;
            width = FittedColumnWidth(m_grid, width, {text}, index.data(FilesOnPCModel::FixedRowRole).toBool());
        }
        m_grid->setColumnWidth(column, width);
    }
    for (int row = 0; row < FilesOnPCModel::FixedRows && row < model->rowCount(); ++row)
        m_grid->setRowHeight(row, FittedRowHeight(m_grid, FilesOnPCModel::FixedRowHeight));

    // The grid at (0, 3) and the details 54 pixels to its right, both 318 high; the frame grows
    // with the grid.
    m_grid->setGeometry(0, GridTop, std::max(GridWidth, TableWidthFor(m_grid)), GridHeight);
    m_memo->setGeometry(m_grid->geometry().right() + 1 + GapWidth, GridTop, GridWidth, GridHeight);
    setFixedSize(std::max(FrameWidth, m_memo->geometry().right() + 1 + GridTop), FrameHeight);
}

void TParameterFrame::applyHighlight(bool on)
{
    // With the highlight off, a selected row looks like any other.
    QPalette palette = m_grid->palette();
    const QPalette standard = m_grid->style()->standardPalette();
    palette.setColor(QPalette::Highlight, on ? standard.color(QPalette::Highlight) : standard.color(QPalette::Base));
    palette.setColor(QPalette::HighlightedText,
                     on ? standard.color(QPalette::HighlightedText) : standard.color(QPalette::Text));
    m_grid->setPalette(palette);
    if (!on)
        m_grid->clearSelection();
}

void TParameterFrame::refresh()
{
    applyLayout();
    if (m_page.hasDetails())
        m_memo->setPlainText(m_page.fileInfoText());
}

} // namespace kfm
