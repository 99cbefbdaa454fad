/*
 * Builds the read-only window that shows a stick's firmware and parameter-file slots. Each grid
 * sits behind a DifferenceHighlight proxy that bolds and tints rows its predicate marks as
 * differing. For the slots, a QSortFilterProxyModel on top hides rows by state unless the check
 * box asks for all of them. setContents pushes one StickContents into both models and refits the
 * grids, and showFront may be called again and again to bring the same window forward. Every way
 * of closing it goes through closeEvent and emits closed.
 */
#include "TStickContentsForm.h"

#include "firmware/StickContents.h"
#include "firmware/StickFirmwareModel.h"
#include "firmware/StickSlotsModel.h"
#include "gui/widgets/Mnemonics.h"
#include "gui/widgets/WindowPlacement.h"

#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace kfm {

namespace {

const QString Title = QStringLiteral("Stick Contents");

// Rows that differ stand out: in bold on a tint of the theme's highlight, which a selected row (the
// full highlight) is still told apart from.
class DifferenceHighlight final : public QIdentityProxyModel
{
public:
    DifferenceHighlight(int role, std::function<bool(int)> differs, QObject* parent)
        : QIdentityProxyModel(parent), m_role(role), m_differs(std::move(differs))
    {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The predicate reads the source's own value for this same cell, so the highlight follows
        // the source without keeping any state of its own.
        if ((role == Qt::BackgroundRole || role == Qt::FontRole) &&
            m_differs(QIdentityProxyModel::data(index, m_role).toInt())) {
            if (role == Qt::BackgroundRole)
                return QBrush(DifferenceTint());
            // A default QFont is the application font; only its weight changes, so rows line up
            // with the rest.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QIdentityProxyModel::data(index, role);
    }

    // Mixes three parts base with one part highlight per channel, a colour between the two that
    // stays paler than a full selection. With a base red of 255 and a highlight red of 0 it gives
    // (765 + 0) / 4 = 191. A fresh QPalette is the application's current one, so the tint follows
    // a theme change on the next repaint.
    static QColor DifferenceTint()
    {
        const QPalette palette;
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        const QColor mark = palette.color(QPalette::Active, QPalette::Highlight);
        const auto mix = [](int a, int b) { return (a * 3 + b) / 4; };
        return QColor(mix(base.red(), mark.red()), mix(base.green(), mark.green()), mix(base.blue(), mark.blue()));
    }

private:
    int m_role;
    std::function<bool(int)> m_differs;
};

// Row-wise, single selection and no edit triggers: the grids show, nothing in them can be edited.
QTableView* ReadOnlyGrid(const char* name, const QString& accessibleName, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

TStickContentsForm::TStickContentsForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TStickContentsForm"));
    setWindowTitle(Title);

    auto* column = new QVBoxLayout(this);
    StickLBL = new QLabel(this);
    StickLBL->setObjectName(QStringLiteral("StickLBL"));
    StickLBL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(StickLBL);

    m_firmware = new StickFirmwareModel(this);
    FirmwareSG = ReadOnlyGrid("FirmwareSG", QStringLiteral("Firmware on the stick"), this);
    // Only firmware known to differ is marked, so neither the Same nor the Unknown comparison
    // stands out.
    auto* firmwareShown = new DifferenceHighlight(
        StickFirmwareModel::ComparisonRole,
        [](int comparison) {
            return comparison != int(FirmwareComparison::Same) && comparison != int(FirmwareComparison::Unknown);
        },
        this);
    firmwareShown->setSourceModel(m_firmware);
    FirmwareSG->setModel(firmwareShown);
    column->addWidget(FirmwareSG);

    ParameterFileLBL = new QLabel(this);
    ParameterFileLBL->setObjectName(QStringLiteral("ParameterFileLBL"));
    ParameterFileLBL->setWordWrap(true);
    ParameterFileLBL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(ParameterFileLBL);
    ProblemsLB = new QListWidget(this);
    ProblemsLB->setObjectName(QStringLiteral("ProblemsLB"));
    ProblemsLB->setAccessibleName(QStringLiteral("Lines that give no slot"));
    // Caps the list at four text lines plus 8 pixels for its frame, so with a 16-pixel font it is
    // at most 72 high and scrolls beyond that.
    ProblemsLB->setMaximumHeight(ProblemsLB->fontMetrics().height() * 4 + 8);
    column->addWidget(ProblemsLB);

    m_slots = new StickSlotsModel(this);
    // The highlight proxy sits under the filter so the filter still sees StateRole unchanged,
    // passed through the identity proxy.
    auto* highlight = new DifferenceHighlight(
        StickSlotsModel::StateRole, [](int state) { return state == StickSlot::Differs; }, this);
    highlight->setSourceModel(m_slots);
    m_shownSlots = new QSortFilterProxyModel(this);
    m_shownSlots->setSourceModel(highlight);
    m_shownSlots->setFilterRole(StickSlotsModel::StateRole);
    SlotsSG = ReadOnlyGrid("SlotsSG", QStringLiteral("Slots of the parameter file"), this);
    SlotsSG->setModel(m_shownSlots);
    // The tick column needs no room beyond its ticks: left to stretch, it took half the width.
    SlotsSG->horizontalHeader()->setStretchLastSection(false);
    column->addWidget(SlotsSG, 1);

    auto* row = new QHBoxLayout;
    AllSlotsCB = new QCheckBox(QStringLiteral("Show All Slots"), this);
    AllSlotsCB->setObjectName(QStringLiteral("AllSlotsCB"));
    SetMnemonic(AllSlotsCB, QLatin1Char('A'));
    row->addWidget(AllSlotsCB);
    row->addStretch(1);
    CloseGB = new QPushButton(QStringLiteral("Close"), this);
    CloseGB->setObjectName(QStringLiteral("CloseGB"));
    CloseGB->setDefault(true);
    row->addWidget(CloseGB);
    column->addLayout(row);

    // Only what the stick carries, unless asked for every slot.
    const auto filter = [this](bool all) {
        // QSortFilterProxyModel matches the StateRole value as text. An empty pattern accepts
        // every row, and the anchored pattern accepts only the two states spelled out in full, so
        // no number that merely contains one of them matches.
        m_shownSlots->setFilterRegularExpression(
            all ? QString() : QStringLiteral("^(%1|%2)$").arg(int(StickSlot::Same)).arg(int(StickSlot::Differs)));
    };
    // Applied once here so the grid opens filtered, matching the check box's initial unticked
    // state.
    filter(false);
    connect(AllSlotsCB, &QCheckBox::toggled, this, [this, filter](bool all) {
        filter(all);
        // The slots now shown may be wider than those fitted before.
        SlotsSG->resizeColumnsToContents();
    });
    connect(CloseGB, &QPushButton::clicked, this, &QWidget::close);
    setTabOrder(FirmwareSG, ProblemsLB);
    setTabOrder(ProblemsLB, SlotsSG);
    setTabOrder(SlotsSG, AllSlotsCB);
    setTabOrder(AllSlotsCB, CloseGB);
    resize(820, 560);
}

// May be called again with new contents. Each call replaces the list of problems rather than
// adding to it, and refits both grids.
void TStickContentsForm::setContents(const StickContents& contents, const QString& headline)
{
    StickLBL->setText(headline);
    m_firmware->setContents(contents);
    ParameterFileLBL->setText(ParameterFileSummary(contents));
    // Without a stick to read, the top line says all there is.
    ParameterFileLBL->setVisible(!contents.stickRoot.isEmpty());
    const QStringList problems = ParameterFileProblems(contents);
    ProblemsLB->clear();
    ProblemsLB->addItems(problems);
    ProblemsLB->setVisible(!problems.isEmpty());
    m_slots->setContents(contents);
    FirmwareSG->resizeColumnsToContents();
    // The four boards, no empty space below them.
    FirmwareSG->setFixedHeight(FirmwareSG->horizontalHeader()->height() + FirmwareSG->verticalHeader()->length() +
                               2 * FirmwareSG->frameWidth());
    SlotsSG->resizeColumnsToContents();
}

void TStickContentsForm::showFront()
{
    // In front of the IO link window when that stays on top: asked at each showing, as it comes and goes.
    if (!isVisible())
        KeepInFrontOfTopWindows(this);
    // Placed on its owner only once, so later showings keep wherever the user has moved it.
    if (!m_placed) {
        PlaceOnOwner(this, parentWidget());
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    // Focus goes to the first grid in the tab order set in the constructor.
    FirmwareSG->setFocus();
}

void TStickContentsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() so that closeEvent, and with it `closed`, also runs for Esc.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TStickContentsForm::closeEvent(QCloseEvent* event)
{
    // Escape, the Close button and the title bar's close all end here, so listeners hear of every
    // close once per close.
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace kfm
