#include "MainFrmWiring.h"

#include "TMainFrm.h"
#include "app/MainFrmCommands.h"
#include "gui/WorkerThreads.h"
#include "gui/firmware/TParameterFrame.h"
#include "gui/links/TIOLinkFrm.h"
#include "gui/setup/SysSettingsPage.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace kfm {

MainFrmWiring& MainFrmWiring::Attach(TMainFrm& frm, MainFrmCommands& commands, Dialogs& dialogs,
                                     bool developerWorkstation)
{
    return frm.own(std::unique_ptr<MainFrmWiring>(new MainFrmWiring(frm, commands, dialogs, developerWorkstation)));
}

MainFrmWiring::MainFrmWiring(TMainFrm& frm, MainFrmCommands& commands, Dialogs& dialogs, bool developerWorkstation)
    : m_frm(frm), m_commands(commands), m_workers(std::make_unique<WorkerThreads>(this))
{
    m_sysSettings = new SysSettingsPage(commands.parms, commands.names);
    frm.WriteMenuCCodeGB = m_sysSettings->writeMenuCCodeButton();
    frm.setPageContent(pgSysSettings, m_sysSettings);

    for (int board = stKelvor140; board <= stKelvorOut; ++board)
        frm.setPageBuilder(static_cast<tMainPage>(pgKelvor140 + board), [this, board] {
            auto* frame = new TParameterFrame(m_commands.firmware.page(static_cast<tSystem>(board)));
            m_boardFrames[static_cast<std::size_t>(board)] = frame;
            // The frame has a fixed size and sits at the top left of its page.
            m_frm.setPageContent(static_cast<tMainPage>(pgKelvor140 + board), frame, Qt::AlignTop | Qt::AlignLeft);
        });

    wireLinkWindow(dialogs, developerWorkstation);
    // A link edited is a change of the setup as a name edited is: the title marks it at once.
    const QAbstractItemModel* links = &m_ioLink->model();
    TMainFrmLogic* shell = &m_commands.shellLogic();
    connect(links, &QAbstractItemModel::dataChanged, shell, &TMainFrmLogic::setupEdited);
    connect(links, &QAbstractItemModel::modelReset, shell, &TMainFrmLogic::setupEdited);
    connect(links, &QAbstractItemModel::rowsRemoved, shell, &TMainFrmLogic::setupEdited);
    connect(m_sysSettings->exportLinkDataButton(), &QPushButton::clicked, &commands,
            &MainFrmCommands::ExportLinkDataGBClick);
    connect(m_sysSettings->writeMenuCCodeButton(), &QPushButton::clicked, &commands,
            &MainFrmCommands::WriteMenuCCodeGBClick);

    m_hooks.fill(m_commands.view.boardPageListed, [this] { refreshBoardFrames(); });
    wireStickWrite();
    wireMailPage();
    wireCloud();
    wireStickTools();
    wireUpdates();
    m_hooks.fill(frm.busy, [this] { return m_writing || m_commands.mail.sending() || m_commands.cloud.busy(); });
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
    connect(frm.USBWriteGB, &QPushButton::clicked, this, [this] {
        // The button, disabled while it writes, would hand the focus on to "Serial #" with its text
        // selected for the next key to overwrite: the window holds it until the write has ended.
        m_focusBeforeWrite = QApplication::focusWidget();
        if (m_frm.USBWriteGB->hasFocus())
            m_frm.setFocus(Qt::OtherFocusReason);
        m_commands.USBWriteGBClick();
        if (!m_writing)
            returnFocus(m_focusBeforeWrite);
    });
    wireQuickAccessBar();
}

bool MainFrmWiring::eventFilter(QObject* watched, QEvent* event)
{
    // The window refuses a close while work runs, so that the stick never keeps a half-made file;
    // the user learns why, and the close follows when the work has ended. The save question comes
    // first: who closes and walks away comes back to a program that ended, not one that asks.
    if (watched == &m_frm && event->type() == QEvent::Close && m_frm.busy()) {
        TMainFrmLogic& logic = m_commands.shellLogic();
        if (!logic.CloseAfterWorkClick()) {
            event->ignore();
            return true;
        }
        if (m_frm.busy()) // else it ended while the question was open, and the window closes now
            logic.setClosingStatus(m_closeAfterWork.ask(runningWork()));
    }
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
    if (!next.status.isEmpty() && !next.close)
        m_commands.shellLogic().closeGivenUp();
    if (next.close) // after the work's own handlers have returned
        QMetaObject::invokeMethod(&m_frm, &QWidget::close, Qt::QueuedConnection);
}

void MainFrmWiring::returnFocus(QPointer<QWidget>& focus)
{
    if (focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    focus = nullptr;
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

MainFrmWiring::~MainFrmWiring()
{
    // Work that can end early is asked to; a stick write is never cut short. Then every worker is
    // joined here, before the window and the commands it reports to go.
    m_commands.webUpdate.cancel();
    m_commands.mail.cancelSend();
    m_commands.cloud.cancel();
    m_workers.reset();
    m_hooks.clear();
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

TParameterFrame* MainFrmWiring::boardFrame(int board)
{
    m_frm.buildPage(static_cast<tMainPage>(pgKelvor140 + board));
    return m_boardFrames.at(static_cast<std::size_t>(board));
}

} // namespace kfm
