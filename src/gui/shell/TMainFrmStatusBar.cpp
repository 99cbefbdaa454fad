#include "NamedControls.h"
#include "TMainFrm.h"
#include "gui/widgets/ElidedLabel.h"
#include "gui/widgets/StatusPanelKeys.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>

// The status bar: its four panels and the menu of its right click.
namespace kfm {

using mainfrm::named;
using mainfrm::namedAction;

namespace {

constexpr int StatusBarHeight = 19;
constexpr int PanelWidths[4] = {180, 165, 130, 50};

} // namespace

void TMainFrm::buildStatusBar()
{
    StatusBar = named<QStatusBar>("StatusBar");
    StatusBar->setFixedHeight(StatusBarHeight);
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = named<ElidedLabel>("StatusPanel");
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel reaches to the window's edge, so the longer texts of panel 3 stay readable;
        // the others grow when their text needs it.
        if (i < 3)
            StatusPanels[i]->setFixedWidth(PanelWidths[i]);
        else
            StatusPanels[i]->setMinimumWidth(PanelWidths[i]);
        StatusBar->addWidget(StatusPanels[i], i < 3 ? 0 : 1);
    }
    // Outcomes (an eject refused, an update's result) can be longer than the panel: readable whole.
    MakeStatusPanelReadable(StatusPanels[3], [this] { m_logic.StatusPanelClick(); });
    CheckUpdatesPUM = new QMenu(this);
    CheckUpdatesPUM->setObjectName(QStringLiteral("CheckUpdatesPUM"));
    CheckForUpdatesMNU = namedAction(CheckUpdatesPUM, "CheckForUpdatesMNU", QStringLiteral("Check for Updates"));
    AlwaysCheckOnStartupMNU =
        namedAction(CheckUpdatesPUM, "AlwaysCheckOnStartupMNU", QStringLiteral("Always Check on Startup"));
    AlwaysCheckOnStartupMNU->setCheckable(true);
    DebugLoggingMNU = namedAction(CheckUpdatesPUM, "DebugLoggingMNU", QStringLiteral("Debug Logging"));
    DebugLoggingMNU->setCheckable(true);
    CheckUpdatesPUM->addSeparator();
    EjectAfterWritingMNU = namedAction(CheckUpdatesPUM, "EjectAfterWritingMNU", QStringLiteral("Eject after Writing"));
    EjectAfterWritingMNU->setCheckable(true);
    StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StatusBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { CheckUpdatesPUM->popup(StatusBar->mapToGlobal(pos)); });
}

void TMainFrm::applyStatusBar(const MainFrmControls& c)
{
    StatusPanels[0]->setText(c.statusPanel0);
    StatusPanels[1]->setText(c.statusPanel1);
    StatusPanels[3]->setText(c.statusPanel3);
    for (int i = 0; i < 3; ++i)
        StatusPanels[i]->setFixedWidth(std::max(PanelWidths[i], StatusPanels[i]->sizeHint().width()));
    StatusPanels[3]->setToolTip(c.statusPanel3); // an update's outcome can be longer than the window is wide
    StatusPanels[3]->setAccessibleName(c.statusPanel3.isEmpty() ? QStringLiteral("Status")
                                                                : QStringLiteral("Status: ") + c.statusPanel3);
}

} // namespace kfm
