#include "MainFrmWiring.h"

#include "TMainFrm.h"
#include "app/MainFrmCommands.h"
#include "gui/WorkerThreads.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/firmware/StickJobThread.h"
#include "gui/firmware/TConfigSettingForm.h"
#include "gui/firmware/TParameterFrame.h"
#include "gui/firmware/TStickContentsForm.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/mail/TMailPage.h"
#include "gui/setup/SysSettingsPage.h"
#include "gui/widgets/WindowPlacement.h"
#include "links/LinkTexts.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include <utility>

namespace kfm {

namespace {

bool onScreen(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
    return screen && screen->availableGeometry().contains(window->frameGeometry());
}

} // namespace

MainFrmWiring::MainFrmWiring(TMainFrm& frm, MainFrmCommands& commands, Dialogs& dialogs, bool developerWorkstation)
    : QObject(&frm), m_frm(frm), m_commands(commands), m_workers(std::make_unique<WorkerThreads>(this))
{
    m_sysSettings = new SysSettingsPage(commands.parms, commands.names);
    m_sysSettings->writeMenuCCodeButton()->setObjectName(QStringLiteral("WriteMenuCCodeGB"));
    frm.setPageContent(pgSysSettings, m_sysSettings);

    for (int board = stKelvor140; board <= stKelvorOut; ++board) {
        auto* frame = new TParameterFrame(commands.firmware.page(static_cast<tSystem>(board)));
        m_boardFrames[static_cast<std::size_t>(board)] = frame;
        // The frame has a fixed size and sits at the top left of its page.
        frm.setPageContent(static_cast<tMainPage>(pgKelvor140 + board), frame, Qt::AlignTop | Qt::AlignLeft);
    }

    m_ioLink = new TIOLinkFrm(commands.setupData(), dialogs, developerWorkstation, &frm);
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
    connect(m_sysSettings->exportLinkDataButton(), &QPushButton::clicked, &commands,
            &MainFrmCommands::ExportLinkDataGBClick);
    connect(m_sysSettings->writeMenuCCodeButton(), &QPushButton::clicked, &commands,
            &MainFrmCommands::WriteMenuCCodeGBClick);

    m_configSetting = new TConfigSettingForm(
        [this] {
            if (m_pendingConfigWrite)
                m_pendingConfigWrite();
        },
        &frm);

    commands.view.linkWindowShown = [this] { return m_ioLink->isVisible(); };
    commands.view.displayLinks = [this] { m_ioLink->DisplayLinks(); };
    commands.view.boardPageListed = [this] { refreshBoardFrames(); };
    commands.view.showConfigDialog = [this](std::function<void()> write) {
        m_pendingConfigWrite = std::move(write);
        KeepInFrontOfTopWindows(m_configSetting);
        m_configSetting->exec();
        m_pendingConfigWrite = nullptr;
    };
    commands.view.runJob = [this](std::shared_ptr<StickWriteJob> job,
                                  std::function<void(const StickWriteResult&)> done) {
        m_writing = true;
        applyWriteButton();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        RunStickJobOnThread(*m_workers, this, std::move(job), [this, done](const StickWriteResult& result) {
            QApplication::restoreOverrideCursor();
            m_writing = false;
            applyWriteButton();
            finishWork(CloseAfterWork::Work::StickWrite, result.outcome != StickWriteResult::Written,
                       [&] { done(result); });
        });
    };

    wireMailPage();
    wireCloud();
    wireStickTools();
    wireUpdates();
    frm.busy = [this] { return m_writing || m_commands.mail.sending() || m_commands.cloud.busy(); };
    frm.installEventFilter(this);
    connect(&commands, &MainFrmCommands::captionChanged, frm.RibbonCaption, &QLabel::setText);
    connect(&commands, &MainFrmCommands::sticksCreated, this, &MainFrmWiring::wireSticks);
    connect(&commands, &MainFrmCommands::pcbVersionsChanged, this,
            [this](const QStringList& items) { TMainFrm::fillRadioGroup(m_frm.PCBVersionRG, items, 0); });
    connect(&commands.recent, &RecentFiles::entriesChanged, this, &MainFrmWiring::rebuildReOpenMenu);
    connect(&frm, &TMainFrm::radioClicked, this, [this](QGroupBox* group, int item) {
        if (group == m_frm.USBStickRG && m_commands.sticks())
            m_commands.sticks()->USBStickRGClick(item);
    });
    connect(frm.USBWriteGB, &QPushButton::clicked, &commands, &MainFrmCommands::USBWriteGBClick);
    wireQuickAccessBar();
}

bool MainFrmWiring::eventFilter(QObject* watched, QEvent* event)
{
    // The window refuses a close while work runs, so that the stick never keeps a half-made file;
    // the user learns why, and the close follows when the work has ended.
    if (watched == &m_frm && event->type() == QEvent::Close && m_frm.busy())
        m_commands.shellLogic().setStatusPanel3(m_closeAfterWork.ask(runningWork()));
    return QObject::eventFilter(watched, event);
}

CloseAfterWork::Work MainFrmWiring::runningWork() const
{
    if (m_writing)
        return CloseAfterWork::Work::StickWrite;
    if (m_commands.mail.sending())
        return CloseAfterWork::Work::Mail;
    return CloseAfterWork::Work::Download;
}

void MainFrmWiring::finishWork(CloseAfterWork::Work work, bool failed, const std::function<void()>& done)
{
    // A failure's status shows beside its message box, which `done` opens; a close waits until the
    // boxes of `done` are answered.
    if (failed)
        workEnded(work, true);
    done();
    if (!failed)
        workEnded(work, false);
}

void MainFrmWiring::workEnded(CloseAfterWork::Work work, bool failed)
{
    const CloseAfterWork::Next next = m_closeAfterWork.ended(work, failed, m_frm.busy());
    if (!next.status.isEmpty())
        m_commands.shellLogic().setStatusPanel3(next.status);
    if (next.close) // after the work's own handlers have returned
        QMetaObject::invokeMethod(&m_frm, &QWidget::close, Qt::QueuedConnection);
}

void MainFrmWiring::wireQuickAccessBar()
{
    MainFrmCommands& c = m_commands;
    connect(m_frm.FileOpenGMB, &QToolButton::clicked, &c, &MainFrmCommands::BrowseFileGBClick);
    connect(m_frm.FileOpenMNU, &QAction::triggered, &c, &MainFrmCommands::BrowseFileGBClick);
    connect(m_frm.FileSaveGMB, &QToolButton::clicked, &c, &MainFrmCommands::SaveFileGBClick);
    connect(m_frm.SaveMNU, &QAction::triggered, &c, &MainFrmCommands::SaveFileGBClick);
    connect(m_frm.FileSaveAsMNU, &QAction::triggered, &c, [&c] { c.files.FileSaveAsMNUClick(); });
    connect(m_frm.NewCraneFile1, &QAction::triggered, &c, [&c] { c.files.NewCraneFile1Click(); });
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
        command->setEnabled(m_ioLink->isVisible() && block != ioKelvor140);
    };
    apply();
    connect(&m_commands.names, &QAbstractItemModel::modelReset, command, apply);
    connect(m_sysSettings->interconnectEditorButton(), &QPushButton::clicked, command, apply);
    // Queued: the window hides only after its close event.
    connect(m_ioLink, &TIOLinkFrm::FormClose, command, apply, Qt::QueuedConnection);
}

void MainFrmWiring::wireMailPage()
{
    MailPage& mail = m_commands.mail;
    m_mailPage = new TMailPage(mail);
    m_frm.setPageContent(pgEMail, m_mailPage);
    connect(m_frm.SendMailGB, &QPushButton::clicked, &mail, &MailPage::SendMailGBClick);
    connect(&mail, &MailPage::changed, this, [this] { m_frm.SendMailGB->setEnabled(m_commands.mail.sendEnabled()); });
    mail.runJob = [this](std::shared_ptr<MailSendJob> job, std::function<void()> done) {
        m_workers->run(
            [job] { job->run(); },
            [this, job, done = std::move(done)] { finishWork(CloseAfterWork::Work::Mail, !job->result().sent, done); });
    };
}

void MainFrmWiring::wireStickTools()
{
    StickTools& tools = m_commands.stickTools;
    m_stickContents = new TStickContentsForm(&m_frm);
    tools.runOnWorker = [this](std::function<void()> work, std::function<void()> done) {
        m_workers->run(std::move(work), std::move(done));
    };
    connect(m_frm.StickContentsGB, &QPushButton::clicked, &tools, &StickTools::StickContentsClick);
    connect(m_frm.StickContentsMNU, &QAction::triggered, &tools, &StickTools::StickContentsClick);
    connect(m_frm.EjectStickGB, &QPushButton::clicked, &tools, &StickTools::EjectStickClick);
    connect(m_frm.EjectStickMNU, &QAction::triggered, &tools, &StickTools::EjectStickClick);
    connect(m_frm.EjectAfterWritingMNU, &QAction::triggered, &tools, &StickTools::EjectAfterWritingClick);
    connect(&tools, &StickTools::contentsChanged, m_stickContents, [this] {
        m_stickContents->setContents(m_commands.stickTools.contents(), m_commands.stickTools.headline());
    });
    connect(&tools, &StickTools::showContents, m_stickContents, &TStickContentsForm::showFront);
    connect(m_stickContents, &TStickContentsForm::closed, &tools, &StickTools::StickContentsClosed);
    const auto apply = [this] {
        const StickTools& t = m_commands.stickTools;
        m_frm.StickContentsGB->setEnabled(t.contentsEnabled());
        m_frm.StickContentsMNU->setEnabled(t.contentsEnabled());
        m_frm.EjectStickGB->setEnabled(t.ejectEnabled());
        m_frm.EjectStickMNU->setEnabled(t.ejectEnabled());
        m_frm.EjectAfterWritingMNU->setChecked(t.ejectAfterWriting());
    };
    connect(&tools, &StickTools::changed, this, apply);
    apply();
}

void MainFrmWiring::wireCloud()
{
    CloudSession& cloud = m_commands.cloud;
    m_cloudWindow = new TCheckCloudFiles(cloud, &m_frm);
    cloud.runOnWorker = [this](std::function<void()> work, std::function<void()> done) {
        m_workers->run(std::move(work), [this, done = std::move(done)] {
            done();
            if (m_commands.cloud.busy())
                return; // the session's next step runs on
            workEnded(CloseAfterWork::Work::Download, std::exchange(m_downloadFailed, false));
        });
    };
    connect(&cloud, &CloudSession::fileDone, this, [this](const QString&, const QString& error) {
        if (!error.isEmpty())
            m_downloadFailed = true;
    });
    connect(m_frm.DropBoxConnectGB, &QPushButton::clicked, &cloud, &CloudSession::DropBoxConnectGBClick);
    connect(m_frm.GetFolderListGB, &QPushButton::clicked, &cloud, &CloudSession::GetFolderListGBClick);
    connect(m_frm.DisconnectDropBoxGB, &QPushButton::clicked, &cloud, &CloudSession::DisconnectDropBoxGBClick);
    const auto applyCloud = [this] {
        const CloudSession& c = m_commands.cloud;
        m_frm.ConnLbl->setText(c.connLabel());
        m_frm.DropBoxConnectGB->setEnabled(c.connectEnabled());
        m_frm.DisconnectDropBoxGB->setEnabled(c.disconnectEnabled());
    };
    connect(&cloud, &CloudSession::changed, this, applyCloud);
    applyCloud();
    // Closing the list shows the "Tools" ribbon page and re-reads the active page, so the catalogue
    // lists what was fetched.
    connect(&cloud, &CloudSession::closed, this, [this] {
        m_frm.AdvToolBarPager1->setCurrentIndex(0);
        m_commands.shellLogic().AdvPagerChange(m_commands.shellLogic().activePage());
    });
}

MainFrmWiring::~MainFrmWiring()
{
    // Work that can end early is asked to; a stick write is never cut short. Then every worker is
    // joined here, before the window and the commands it reports to go.
    m_commands.webUpdate.cancel();
    m_commands.mail.cancelSend();
    m_commands.cloud.cancel();
    m_workers.reset();
    m_commands.webUpdate.runner = nullptr;
    m_commands.mail.runJob = nullptr;
    m_commands.cloud.runOnWorker = nullptr;
    m_commands.stickTools.runOnWorker = nullptr;
    m_commands.view.runJob = nullptr;
}

void MainFrmWiring::wireUpdates()
{
    // The connection test and the update run block a worker, never the window.
    m_commands.webUpdate.runner = [this](std::function<void()> work, std::function<void()> done) {
        m_workers->run(std::move(work), std::move(done));
    };
    UpdateCheckCommands& updates = m_commands.updates;
    connect(m_frm.CheckForUpdatesMNU, &QAction::triggered, &updates, &UpdateCheckCommands::CheckVersionClick);
    connect(m_frm.AlwaysCheckOnStartupMNU, &QAction::triggered, &updates,
            &UpdateCheckCommands::AlwaysCheckVersiononStartupClick);
}

void MainFrmWiring::rebuildReOpenMenu()
{
    QMenu* menu = m_frm.mnuReOpenSystemFile;
    menu->clear();
    for (const QString& file : m_commands.recent.entries()) {
        // An ampersand in a name is shown as itself, not as a shortcut mark.
        QAction* entry = menu->addAction(QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, &m_commands, [this, file] { m_commands.files.adpMRUFilesClick(file); });
    }
}

void MainFrmWiring::wireSticks(StickState* state)
{
    const auto showChoice = [this] {
        auto* buttons = m_frm.USBStickRG->findChild<QButtonGroup*>();
        const int chosen = m_commands.sticks()->selectedIndex();
        buttons->setExclusive(false); // else the last checked button cannot be unchecked
        for (QAbstractButton* button : buttons->buttons())
            button->setChecked(buttons->id(button) == chosen);
        buttons->setExclusive(true);
    };
    const auto fillList = [this, showChoice](const QStringList& items) {
        // A re-list that changed nothing (any USB device comes or goes) leaves the items, and the focus
        // on one of them, where they are.
        QStringList shown;
        for (const QAbstractButton* button : m_frm.USBStickRG->findChild<QButtonGroup*>()->buttons())
            shown << button->text();
        if (shown == items)
            showChoice();
        else
            TMainFrm::fillRadioGroup(m_frm.USBStickRG, items, m_commands.sticks()->selectedIndex());
    };
    connect(state, &StickState::listChanged, this, fillList);
    connect(state, &StickState::choiceChanged, this, showChoice);
    connect(state, &StickState::listChanged, m_mailPage,
            [this, state] { m_mailPage->setStickRoots(state->ADriveList()); });
    connect(state, &StickState::driveSelectorChanged, m_mailPage, &TMailPage::pointAtDrive);
    m_mailPage->setStickRoots(state->ADriveList());
    connect(state, &StickState::writeButtonChanged, this, [this](const QString& caption, bool) {
        m_frm.USBWriteGB->setText(caption);
        applyWriteButton();
    });
    // The state filled itself before anyone listened: show what it holds now.
    fillList(state->items());
    if (!state->writeCaption().isEmpty())
        m_frm.USBWriteGB->setText(state->writeCaption());
    applyWriteButton();
}

void MainFrmWiring::applyWriteButton()
{
    const StickState* state = m_commands.sticks();
    m_frm.USBWriteGB->setEnabled(!m_writing && state && state->writeEnabled());
}

void MainFrmWiring::refreshBoardFrames()
{
    for (TParameterFrame* frame : m_boardFrames)
        frame->refresh();
}

} // namespace kfm
