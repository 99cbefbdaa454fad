#include "SysSettingsPage.h"

#include "ReportTimeDelegate.h"
#include "TSelReportDaysFrm.h"
#include "gui/widgets/GridFit.h"
#include "gui/widgets/Mnemonics.h"
#include "gui/widgets/WindowFont.h"
#include "setup/IONamesModel.h"
#include "setup/ParmGridModel.h"
#include "setup/SetupTexts.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace kfm {

namespace T = SetupTexts;

namespace {

constexpr int RowHeight = 22;

// Asks for the width of all its columns: it has that where the window has room.
class ColumnsWideGrid final : public QTableView
{
public:
    using QTableView::QTableView;
    QSize sizeHint() const override
    {
        const QSize hint = QTableView::sizeHint();
        return {maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : hint.width(), hint.height()};
    }
};

QTableView* makeGrid(const QString& name, QWidget* parent)
{
    auto* grid = new ColumnsWideGrid(parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab leaves the grid for the next control; the arrow keys move inside it.
    grid->setTabKeyNavigation(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShowElidedTextAsToolTip(grid);
    return grid;
}

// The column of the user's texts gives up to this part of its width when the window is narrow; they
// show elided then, whole in their tooltips.
constexpr double ShrinkablePart = 0.4;
constexpr int UserColumn = 2;

// Keeps the user's column as wide as the grid's width allows, never wider than laid out.
class UserColumnFit final : public QObject
{
public:
    explicit UserColumnFit(QTableView* grid) : QObject(grid), m_grid(grid) { grid->installEventFilter(this); }
    void setWidths(int full, int column)
    {
        m_full = full;
        m_column = column;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::Resize && m_full > 0)
            m_grid->setColumnWidth(UserColumn, std::max(int(m_column * (1 - ShrinkablePart)),
                                                        m_column - std::max(0, m_full - m_grid->width())));
        return false;
    }

private:
    QTableView* m_grid;
    int m_full = 0;
    int m_column = 0;
};

// The widths at 8-point Tahoma; a column grows where a text it must show whole needs more.
void setWidths(QTableView* grid, std::initializer_list<int> widths, const QList<QStringList>& texts)
{
    int col = 0;
    for (int w : widths) {
        grid->setColumnWidth(col, FittedColumnWidth(grid, w, texts.value(col)));
        ++col;
    }
    grid->verticalHeader()->setDefaultSectionSize(FittedRowHeight(grid, RowHeight));
    // As wide as its columns, or narrower where the window is: then the user's column gives way.
    const int full = TableWidthFor(grid);
    UserColumnFit* fit = nullptr;
    for (QObject* child : grid->children())
        if ((fit = dynamic_cast<UserColumnFit*>(child)))
            break;
    if (!fit)
        fit = new UserColumnFit(grid);
    fit->setWidths(full, grid->columnWidth(UserColumn));
    grid->setMinimumWidth(full - int(grid->columnWidth(UserColumn) * ShrinkablePart));
    grid->setMaximumWidth(full);
    grid->resize(full, grid->height());
}

} // namespace

SysSettingsPage::SysSettingsPage(ParmGridModel& parms, IONamesModel& names, TSelReportDaysFrm* reportDays,
                                 QWidget* parent)
    : QWidget(parent), m_parms(parms), m_names(names), m_reportDays(reportDays)
{
    setObjectName(QStringLiteral("SysSettingsPage"));
    m_parms.setSelectDays([this](std::uint16_t& days) { reportDaysDialog()->selectDays(days); });

    buildParmsSG();
    QGroupBox* blockBox = buildBlockBox();
    buildNamesSG();
    buildButtons();

    // The block list and the buttons share one column, so both grids fit a narrow window.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(blockBox);
    buttons->addWidget(m_writeMenuCCode);
    buttons->addWidget(m_interconnectEditor);
    buttons->addWidget(m_exportLinkData);
    buttons->addStretch();
    // The margins are small so that both grids fit a narrow window.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The grids are as wide as their columns where there is room; what is left stays empty at the right.
    layout->addWidget(m_parmsSG, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_namesSG, 0);
    layout->addStretch(1);
    layoutButtons();
}

void SysSettingsPage::buildParmsSG()
{
    m_parmsSG = makeGrid(QStringLiteral("ParmsSG"), this);
    m_parmsSG->setAccessibleName(QStringLiteral("Parameters"));
    m_parmsSG->setModel(&m_parms);
    m_parmsSG->setItemDelegateForColumn(ParmGridModel::ValueColumn, new ReportTimeDelegate(m_parmsSG));
    m_parmsSG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    connect(&m_parms, &QAbstractItemModel::modelReset, this, &SysSettingsPage::layoutParmsSG);
    connect(m_parmsSG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                m_parms.ParmsSGRowChanging(previous.row(), current.row());
            });
    QMenu* parmsMenu = makeParmsMenu();
    connect(m_parmsSG, &QWidget::customContextMenuRequested, this,
            [this, parmsMenu](const QPoint& at) { parmsMenu->popup(m_parmsSG->viewport()->mapToGlobal(at)); });
    layoutParmsSG();
}

QGroupBox* SysSettingsPage::buildBlockBox()
{
    auto* blockBox = new QGroupBox(T::IONamesCaption, this);
    blockBox->setObjectName(QStringLiteral("IONameRG"));
    SetMnemonic(blockBox, QLatin1Char('N'));
    auto* blockLayout = new QVBoxLayout(blockBox);
    m_blocks = new QButtonGroup(blockBox);
    const QStringList items = IONamesModel::IONameRGItems();
    for (int item = 0; item < items.size(); ++item) {
        auto* radio = new QRadioButton(items.at(item), blockBox);
        radio->setObjectName(QStringLiteral("IONameRG%1").arg(item));
        m_blocks->addButton(radio, item);
        blockLayout->addWidget(radio);
    }
    m_blocks->button(int(m_names.block()))->setChecked(true);
    connect(m_blocks, &QButtonGroup::idClicked, &m_names, &IONamesModel::IONameRGClick);
    return blockBox;
}

void SysSettingsPage::buildNamesSG()
{
    m_namesSG = makeGrid(QStringLiteral("IO_NamesSG"), this);
    m_namesSG->setAccessibleName(QStringLiteral("IO names of the chosen block"));
    m_namesSG->setModel(&m_names);
    m_namesSG->setDragEnabled(true);
    m_namesSG->setDragDropMode(QAbstractItemView::DragOnly);
    m_namesSG->setDefaultDropAction(Qt::CopyAction);
    m_namesSG->setAcceptDrops(false);
    connect(&m_names, &QAbstractItemModel::modelReset, this, &SysSettingsPage::layoutNamesSG);
    QMenu* namesMenu = makeNamesMenu();
    connect(m_namesSG, &QWidget::customContextMenuRequested, this,
            [this, namesMenu](const QPoint& at) { namesMenu->popup(m_namesSG->viewport()->mapToGlobal(at)); });
    layoutNamesSG();
}

void SysSettingsPage::buildButtons()
{
    m_writeMenuCCode = new QPushButton(QStringLiteral("Write Menu Descriptors"), this);
    m_writeMenuCCode->setObjectName(QStringLiteral("WriteMenuCCodeGB"));
    SetMnemonic(m_writeMenuCCode, QLatin1Char('C'));
    m_interconnectEditor = new QPushButton(QStringLiteral("Interconnect  Editor - Grid"), this);
    m_interconnectEditor->setObjectName(QStringLiteral("InterconnectEditorGridGB"));
    SetMnemonic(m_interconnectEditor, QLatin1Char('I'));
    m_exportLinkData = new QPushButton(QStringLiteral("Export Link Data"), this);
    m_exportLinkData->setObjectName(QStringLiteral("ExportLinkDataGB"));
    SetMnemonic(m_exportLinkData, QLatin1Char('E'));
}

TSelReportDaysFrm* SysSettingsPage::reportDaysDialog()
{
    // Made when first needed: its button's standard icon loads the icon theme and image plugins,
    // which the program's start can do without.
    if (!m_reportDays)
        m_reportDays = new TSelReportDaysFrm(this);
    return m_reportDays;
}

void SysSettingsPage::layoutButtons()
{
    for (QPushButton* button : {m_writeMenuCCode, m_interconnectEditor, m_exportLinkData})
        GiveCaptionRoom(button);
}

void SysSettingsPage::changeEvent(QEvent* event)
{
    if (m_exportLinkData && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        layoutParmsSG();
        layoutNamesSG();
        layoutButtons();
    }
    QWidget::changeEvent(event);
}

void SysSettingsPage::selectBlock(int item)
{
    if (QAbstractButton* radio = m_blocks->button(item)) {
        radio->setChecked(true);
        m_names.IONameRGClick(item);
    }
}

void SysSettingsPage::layoutParmsSG()
{
    // The captions and headings are the program's and show whole; the values are the user's.
    setWidths(m_parmsSG, {30, 155, 185, 25},
              {{}, ColumnTexts(&m_parms, ParmGridModel::CaptionColumn), {T::ParameterValueHeading}});
    m_parmsSG->clearSpans();
    for (int row = 0; row < m_parms.rowCount(); ++row) {
        const int span = m_parms.index(row, 0).data(ParmGridModel::SpanRole).toInt();
        if (span > 1)
            m_parmsSG->setSpan(row, 0, 1, span);
    }
}

void SysSettingsPage::layoutNamesSG()
{
    // Every block's labels and headings, so the columns keep their width from block to block.
    setWidths(m_namesSG, {30, 75, 250, 25},
              {ColumnTexts(&m_names, 0), IONamesModel::LabelColumnTexts(), IONamesModel::NameHeadings()});
}

QMenu* SysSettingsPage::makeParmsMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ParmsSG_PUM"));
    connect(menu->addAction(T::SetAllChecks), &QAction::triggered, &m_parms, &ParmGridModel::SetAllChecksClick);
    connect(menu->addAction(T::ClearAllChecks), &QAction::triggered, &m_parms, &ParmGridModel::ClearAllChecksClick);
    return menu;
}

QMenu* SysSettingsPage::makeNamesMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("IO_NamesSG_PUM"));
    menu->addAction(T::AddBlock); // no action yet
    menu->addSeparator();
    connect(menu->addAction(T::SetChecksCurrentBlock), &QAction::triggered, &m_names,
            &IONamesModel::SetAllChecks1Click);
    connect(menu->addAction(T::ClearChecksCurrentBlock), &QAction::triggered, &m_names,
            &IONamesModel::ClearAllChecks1Click);
    menu->addSeparator();
    connect(menu->addAction(T::SetChecksAllBlocks), &QAction::triggered, &m_names,
            &IONamesModel::SetAllChecksAllBlocks1Click);
    connect(menu->addAction(T::ClearChecksAllBlocks), &QAction::triggered, &m_names,
            &IONamesModel::ClearAllChecksAllBlocks1Click);
    menu->addSeparator();
    connect(menu->addAction(T::DefaultNamesCurrentBlock), &QAction::triggered, &m_names,
            &IONamesModel::DefaultAllnamesCurBlk1Click);
    connect(menu->addAction(T::DefaultNamesAllBlocks), &QAction::triggered, &m_names,
            &IONamesModel::DefaultAllnamesAllBlocks1Click);
    return menu;
}

} // namespace kfm
