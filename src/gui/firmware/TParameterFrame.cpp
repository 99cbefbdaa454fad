#include "TParameterFrame.h"

#include "firmware/BoardPage.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kfm {

namespace {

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
    setFixedSize(957, 324);

    m_grid->setObjectName(QStringLiteral("FilesonPCSG"));
    m_grid->setGeometry(0, 3, 450, 318);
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
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setMouseTracking(true); // hovered rows are highlighted

    m_memo->setObjectName(QStringLiteral("FileInfoMemo"));
    m_memo->setGeometry(504, 3, 450, 318);
    QFont memoFont(QStringLiteral("Courier New"));
    memoFont.setPixelSize(13);
    m_memo->setFont(memoFont);
    m_memo->setReadOnly(true);
    m_memo->setEnabled(false);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setFrameShape(QFrame::Box);

    auto* model = &page.model();
    connect(model, &QAbstractItemModel::modelReset, this, &TParameterFrame::applyLayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TParameterFrame::applyLayout);
    connect(model, &FilesOnPCModel::highlightChanged, this, &TParameterFrame::applyHighlight);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        m_page.FrameFilesonPCSGClickCell(index.row(), index.column());
        refresh();
        emit rowClicked(index.row());
    });
    applyLayout();
    applyHighlight(model->highlight());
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
    for (int column = 0; column < FilesOnPCModel::ColumnCount; ++column)
        m_grid->setColumnWidth(column, FilesOnPCModel::ColumnWidths[std::size_t(column)]);
    for (int row = 0; row < FilesOnPCModel::FixedRows && row < model->rowCount(); ++row)
        m_grid->setRowHeight(row, FilesOnPCModel::FixedRowHeight);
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
