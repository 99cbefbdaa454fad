#include "MainFrmWiring.h"
#include "TMainFrm.h"
#include "app/MainFrmCommands.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/widgets/WindowPlaces.h"
#include "links/LinkTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

// The IO link window beside the System Settings page, and the names grid's ways of linking a name.
namespace kfm {

namespace {

QString placeName()
{
    return QStringLiteral("IOLinkForm");
}

// Runs `hidden` when the watched window is hidden by the program (closed), not by being minimised.
class OnClosedWindow final : public QObject
{
public:
    OnClosedWindow(QWidget* window, std::function<void()> hidden) : QObject(window), m_hidden(std::move(hidden))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Not while the window is being destroyed: only what is left of it is hidden then.
        if (event->type() == QEvent::Hide && !event->spontaneous() && qobject_cast<TMainFrm*>(watched))
            m_hidden();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_hidden;
};

bool onAScreen(const QWidget* window)
{
    for (const QRect& area : AvailableAreas())
        if (area.intersects(window->frameGeometry()))
            return true;
    return false;
}

} // namespace

void MainFrmWiring::placeLinkWindow()
{
    // Where the technician left it, in this session or an earlier one; the first time beside the
    // names grid, which linking by keyboard needs as well.
    const QMargins frame = FrameMargins(m_ioLink, &m_frm);
    const QList<QRect> areas = AvailableAreas();
    const QRect area = m_frm.screen() ? m_frm.screen()->availableGeometry() : areas.value(0);
    if (m_ioLinkPlaced && onAScreen(m_ioLink))
        return;
    const std::optional<WindowPlace> saved =
        m_ioLinkPlaced || !m_frm.places() ? std::nullopt : m_frm.places()->load(placeName());
    m_ioLinkPlaced = true;
    if (saved) {
        m_ioLink->setGeometry(
            OpeningPlace(saved, m_ioLink->size(), m_ioLink->minimumSizeHint(), frame, areas, area).geometry);
        return;
    }
    const QTableView* names = m_sysSettings->namesGrid();
    const QRect grid(names->mapToGlobal(QPoint(0, 0)), names->size());
    m_ioLink->setGeometry(BesidePlace(m_ioLink->size(), m_ioLink->minimumSizeHint(), frame, grid, area));
}

void MainFrmWiring::keepLinkWindowPlace()
{
    if (m_frm.places() && m_ioLinkPlaced)
        m_frm.places()->save(placeName(), WindowPlaces::placeOf(m_ioLink));
}

void MainFrmWiring::wireLinkWindow(Dialogs& dialogs, bool developerWorkstation)
{
    m_ioLink = new TIOLinkFrm(m_commands.setupData(), dialogs, developerWorkstation, &m_frm);
    // It goes with the main window, which may go before this wiring; closing the main window keeps
    // its place for the next start and closes it too.
    connect(m_ioLink, &QObject::destroyed, this, [this] { m_ioLink = nullptr; });
    new OnClosedWindow(&m_frm, [this] {
        if (m_ioLink && m_ioLink->isVisible()) {
            keepLinkWindowPlace();
            m_ioLink->hide();
        }
    });
    connect(m_ioLink, &TIOLinkFrm::FormClose, this, [this] {
        keepLinkWindowPlace();
        m_sysSettings->namesGrid()->setEditTriggers(
            QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    });
    connect(m_sysSettings->interconnectEditorButton(), &QPushButton::clicked, this, [this] {
        const bool firstTime = !m_ioLinkPlaced;
        placeLinkWindow();
        m_ioLink->show();
        if (firstTime) // placed with a frame that was guessed
            QTimer::singleShot(300, m_ioLink, [this] {
                if (const QScreen* screen = m_frm.screen())
                    KeepWhole(m_ioLink, screen->availableGeometry());
            });
        m_ioLink->raise();
        m_ioLink->activateWindow();
    });
    wireNameLinking();
    m_hooks.fill(m_commands.view.linkWindowShown, [this] { return m_ioLink->isVisible(); });
    m_hooks.fill(m_commands.view.displayLinks, [this] { m_ioLink->DisplayLinks(); });
}

void MainFrmWiring::wireNameLinking()
{
    // The keyboard's way to do what dragging the current name onto the link window does.
    QTableView* names = m_sysSettings->namesGrid();
    auto* command = new QAction(names);
    command->setObjectName(QStringLiteral("LinkIONameMNU"));
    command->setShortcut(QKeySequence(Qt::Key_Insert));
    command->setShortcutContext(Qt::WidgetShortcut);
    names->addAction(command);
    if (auto* menu = m_sysSettings->findChild<QMenu*>(QStringLiteral("IO_NamesSG_PUM"))) {
        QAction* first = menu->actions().value(0);
        menu->insertAction(first, command);
        menu->insertSeparator(first);
    }
    connect(command, &QAction::triggered, this, [this, names] {
        const std::unique_ptr<QMimeData> name(names->model()->mimeData({names->currentIndex()}));
        // A link needs its window: a name inserted while it is closed opens it, then links.
        if (!m_ioLink->isVisible())
            m_sysSettings->interconnectEditorButton()->click();
        m_ioLink->addName(name.get());
    });
    // Ctrl+C takes the name along for Ctrl+V on the link grid, as a drag does.
    auto* copy = new QAction(names);
    copy->setObjectName(QStringLiteral("CopyIONameMNU"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    names->addAction(copy);
    connect(copy, &QAction::triggered, this, [names] {
        if (QMimeData* name = names->model()->mimeData({names->currentIndex()}))
            QApplication::clipboard()->setMimeData(name);
    });
    const auto apply = [this, command] {
        const tIOBlock block = m_commands.names.block();
        command->setText(QString::fromLatin1(block <= ioKvIn4 ? LinkTexts::AddAsInput : LinkTexts::AddAsOutput));
        // The main board's names are no links: a drop refuses them too.
        command->setEnabled(block != ioKelvor140);
    };
    apply();
    connect(&m_commands.names, &QAbstractItemModel::modelReset, command, apply);
    connect(m_sysSettings->interconnectEditorButton(), &QPushButton::clicked, command, apply);
    // Queued: the window hides only after its close event.
    connect(m_ioLink, &TIOLinkFrm::FormClose, command, apply, Qt::QueuedConnection);
}

} // namespace kfm
