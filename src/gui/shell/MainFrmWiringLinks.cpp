#include "MainFrmWiring.h"
#include "TMainFrm.h"
#include "app/MainFrmCommands.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/widgets/WindowPlacement.h"
#include "links/LinkTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <memory>

// The IO link window beside the System Settings page, and the names grid's ways of linking a name.
namespace kfm {

namespace {

bool onScreen(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    return screen && screen->availableGeometry().contains(window->frameGeometry());
}

} // namespace

void MainFrmWiring::wireLinkWindow(Dialogs& dialogs, bool developerWorkstation)
{
    m_ioLink = new TIOLinkFrm(m_commands.setupData(), dialogs, developerWorkstation, &m_frm);
    connect(m_ioLink, &TIOLinkFrm::FormClose, this, [this] {
        m_sysSettings->namesGrid()->setEditTriggers(
            QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    });
    connect(m_sysSettings->interconnectEditorButton(), &QPushButton::clicked, this, [this] {
        // It opens whole on the main window's screen, covering as little of the names grid's window
        // as it can; where the user moves it afterwards, it stays.
        if (!m_ioLinkPlaced || !onScreen(m_ioLink)) {
            PlaceBeside(m_ioLink, &m_frm);
            m_ioLinkPlaced = true;
        }
        m_ioLink->show();
        m_ioLink->raise();
        m_ioLink->activateWindow();
    });
    wireNameLinking();
    m_commands.view.linkWindowShown = [this] { return m_ioLink->isVisible(); };
    m_commands.view.displayLinks = [this] { m_ioLink->DisplayLinks(); };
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
