#include "TIOLinkFrm.h"

#include "IOLinkDelegate.h"
#include "gui/widgets/GridFit.h"
#include "gui/widgets/Mnemonics.h"
#include "gui/widgets/WindowFont.h"
#include "links/LinkRules.h"
#include "links/LinkTexts.h"
#include "setup/SetupData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace kfm {

namespace {

constexpr int ClientWidth = 1054;
constexpr int ClientHeight = 759;
constexpr int GridExtraWidth = 25;
constexpr int RowHeight = 22;

} // namespace

TIOLinkFrm::TIOLinkFrm(SetupData& data, Dialogs& dialogs, bool developerWorkstation, QWidget* parent,
                       IOLinkCommands::RandomInt random)
    : QWidget(nullptr, Qt::Window), m_model(data, dialogs),
      m_commands(m_model, data, dialogs, developerWorkstation, std::move(random))
{
    FormCreate(developerWorkstation);
    // Owned by `parent` without being its child: a window with a parent stays above it, and the
    // technician puts the main window over this one when its names grid is needed whole.
    if (parent)
        connect(parent, &QObject::destroyed, this, [this] { delete this; });
    setAttribute(Qt::WA_QuitOnClose, false); // the program ends with its main window
}

void TIOLinkFrm::FormCreate(bool developerWorkstation)
{
    setObjectName(QStringLiteral("IOLinkFrm"));
    setWindowTitle(QString::fromLatin1(LinkTexts::FormCaption));
    // A window of its own does not take the main window's font; it is laid out for the same one.
    setFont(WindowFont());

    buildGrid();
    acceptNameDrops();
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TIOLinkFrm::applySpans);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TIOLinkFrm::layoutColumns);
    buildGridCommands();
    buildButtons(developerWorkstation);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->addWidget(m_refreshButton, 0, Qt::AlignLeft);
    buttons->addWidget(m_randomButton, 0, Qt::AlignLeft);
    buttons->addStretch();
    // The grid at the window's left edge; narrowed beside the names grid, it scrolls.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    layout->addStretch(0);

    applySpans();
    layoutColumns();
    resize(QSize(ClientWidth, ClientHeight).expandedTo(minimumSizeHint()));
}

void TIOLinkFrm::buildGrid()
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("IOLinkSG"));
    m_grid->setAccessibleName(QStringLiteral("IO links"));
    m_grid->setModel(&m_model);
    m_grid->setItemDelegate(new IOLinkDelegate(m_grid));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setMinimumSectionSize(0); // the last column is narrower than the style's minimum
    // Tab leaves the grid for the buttons; the arrow keys move inside it.
    m_grid->setTabKeyNavigation(false);
    ShowElidedTextAsToolTip(m_grid);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    connect(m_grid, &QTableView::clicked, m_grid, [this](const QModelIndex& index) {
        if (index.column() == IOLinkGridModel::ColLink && (index.flags() & Qt::ItemIsEditable))
            m_grid->edit(index);
    });
}

void TIOLinkFrm::acceptNameDrops()
{
    // Names arrive from the IO names grid; the dragged text is not used, only its block and row.
    m_grid->setAcceptDrops(true);
    m_grid->viewport()->setAcceptDrops(true);
    m_grid->setDragDropMode(QAbstractItemView::DropOnly);
    m_grid->setDragDropOverwriteMode(true);
    m_grid->setDefaultDropAction(Qt::CopyAction);
    m_grid->setDropIndicatorShown(true);
    // A merged cell reports its top row; the drop belongs to the row under the pointer.
    m_grid->viewport()->installEventFilter(this);
}

void TIOLinkFrm::buildGridCommands()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("IOLinkPUM"));
    QAction* deleteInput = m_popup->addAction(QString::fromLatin1(LinkTexts::DeleteCurrentInput));
    deleteInput->setObjectName(QStringLiteral("DeleteCurrentInput1"));
    connect(deleteInput, &QAction::triggered, this, [this] { m_commands.DeleteCurrentInput1Click(currentRow()); });
    QAction* deleteOutput = m_popup->addAction(QString::fromLatin1(LinkTexts::DeleteCurrentOutput));
    deleteOutput->setObjectName(QStringLiteral("DeleteCurrentOutput1"));
    connect(deleteOutput, &QAction::triggered, this, [this] { m_commands.DeleteCurrentOutput1Click(currentRow()); });
    auto* deleteKey = new QAction(m_grid);
    deleteKey->setObjectName(QStringLiteral("DeleteLinkOfRow"));
    deleteKey->setShortcut(QKeySequence(Qt::Key_Delete));
    deleteKey->setShortcutContext(Qt::WidgetShortcut); // an open editor keeps its own Delete
    m_grid->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this, &TIOLinkFrm::deleteLinkOfRow);
    // A name copied in the IO names grid pastes as it drops; other text is no name and is ignored.
    auto* paste = new QAction(m_grid);
    paste->setObjectName(QStringLiteral("PasteIOName"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    m_grid->addAction(paste);
    connect(paste, &QAction::triggered, this, [this] { addName(QApplication::clipboard()->mimeData()); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

void TIOLinkFrm::buildButtons(bool developerWorkstation)
{
    m_refreshButton = new QPushButton(QString::fromLatin1(LinkTexts::DisplayRefresh), this);
    m_refreshButton->setObjectName(QStringLiteral("DisplayRefreshGB"));
    SetMnemonic(m_refreshButton, QLatin1Char('D'));
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_commands.DisplayRefreshGBClick(); });
    m_randomButton = new QPushButton(QString::fromLatin1(LinkTexts::RandomDemoData), this);
    m_randomButton->setObjectName(QStringLiteral("RandomDemoDataGB"));
    SetMnemonic(m_randomButton, QLatin1Char('R'));
    m_randomButton->setVisible(developerWorkstation);
    connect(m_randomButton, &QPushButton::clicked, this, [this] { m_commands.InitiliseData(); });
}

void TIOLinkFrm::layoutColumns()
{
    QFont bold = font();
    bold.setBold(true);
    m_grid->horizontalHeader()->setFont(bold);
    m_grid->verticalHeader()->setDefaultSectionSize(FittedRowHeight(m_grid, RowHeight));
    // Columns of the program's own texts fit them all, so they keep their width while the links change;
    // the numbers fit those shown. The names are the user's and show elided, whole in a tooltip.
    QStringList boards;
    for (const char* name : IOBlockNames)
        boards.append(QString::fromLatin1(name));
    QStringList links;
    for (const char* text : LinkTexts::LinkCodeTexts)
        links.append(QString::fromLatin1(text));
    int gridWidth = GridExtraWidth;
    for (int column = 0; column < IOLinkGridModel::ColumnCount; ++column) {
        int width = FittedHeaderWidth(m_grid->horizontalHeader(), column, LinkTexts::IOLinkColumns[column].width);
        switch (column) {
        case IOLinkGridModel::ColNo:
        case IOLinkGridModel::ColOutputNo:
            width = FittedColumnWidth(m_grid, width, ColumnTexts(&m_model, column));
            break;
        case IOLinkGridModel::ColInputBoard:
        case IOLinkGridModel::ColOutputBoard:
            width = FittedColumnWidth(m_grid, width, boards);
            break;
        case IOLinkGridModel::ColLink:
            width = FittedColumnWidth(m_grid, width, links);
            break;
        default:
            break;
        }
        m_grid->setColumnWidth(column, width);
        gridWidth += width;
    }
    // Its designed width where the window has room; narrower it scrolls.
    m_grid->setMaximumWidth(gridWidth);
    m_grid->setMinimumWidth(gridWidth / 2);
    m_grid->resize(gridWidth, m_grid->height());
}

void TIOLinkFrm::changeEvent(QEvent* event)
{
    if (m_grid && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        layoutColumns();
    QWidget::changeEvent(event);
}

void TIOLinkFrm::DisplayLinks()
{
    m_model.DisplayLinks();
}

void TIOLinkFrm::applySpans()
{
    m_grid->clearSpans();
    for (const IOLinkGridModel::Span& span : m_model.spans())
        m_grid->setSpan(span.row, span.column, span.rowCount, 1);
}

int TIOLinkFrm::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TIOLinkFrm::deleteLinkOfRow()
{
    const int row = currentRow();
    const int column = m_grid->currentIndex().column();
    // The output's side of a row stands for its whole link; the input's side for the row's input.
    const bool outputSide = column >= IOLinkGridModel::ColOutput && column <= IOLinkGridModel::ColOutputNo;
    if (!outputSide && m_model.TempInputArray().value(row, -1) >= 0)
        m_commands.DeleteCurrentInput1Click(row);
    else
        m_commands.deleteLinkOfOutput(row);
}

bool TIOLinkFrm::dropName(const QMimeData* name, int row)
{
    const std::optional<IONameDrag> drag =
        name ? DecodeIONameDrag(name->data(QString::fromLatin1(IONameMimeType))) : std::nullopt;
    return drag && m_model.IOLinkSGOleDrop(*drag, row < 0 ? m_model.rowCount() - 1 : row);
}

bool TIOLinkFrm::addName(const QMimeData* name)
{
    const QModelIndex current = m_grid->currentIndex();
    const int outputBefore = m_model.outputOfRow(current.row());
    const std::optional<IONameDrag> drag =
        name ? DecodeIONameDrag(name->data(QString::fromLatin1(IONameMimeType))) : std::nullopt;
    if (!dropName(name, current.row()))
        return false;
    const int output = drag->block <= ioKvIn4 ? outputBefore : OutputNumber(drag->block, drag->row - 1);
    for (int row = 0; row < m_model.dataRowCount(); ++row) {
        if (output >= 0 && m_model.outputOfRow(row) == output) {
            m_grid->setCurrentIndex(
                m_model.index(row, current.isValid() ? current.column() : IOLinkGridModel::ColOutput));
            break;
        }
    }
    return true;
}

bool TIOLinkFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grid->viewport() || event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    if (dropName(drop->mimeData(), m_grid->rowAt(drop->position().toPoint().y()))) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    } else {
        drop->ignore();
    }
    return true;
}

void TIOLinkFrm::showEvent(QShowEvent* event)
{
    // Restoring a minimised window is no new showing.
    if (!event->spontaneous())
        DisplayLinks();
    QWidget::showEvent(event);
}

void TIOLinkFrm::keyPressEvent(QKeyEvent* event)
{
    // Esc closes it as it closes the program's other windows; an open cell editor takes its Esc first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TIOLinkFrm::closeEvent(QCloseEvent* event)
{
    emit FormClose();
    QWidget::closeEvent(event);
}

} // namespace kfm
