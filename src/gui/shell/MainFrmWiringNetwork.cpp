#include "MainFrmWiring.h"
#include "TMainFrm.h"
#include "app/MainFrmCommands.h"
#include "gui/WorkerThreads.h"
#include "gui/cloud/TCheckCloudFiles.h"
#include "gui/mail/TMailPage.h"
#include "usb/StickState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

// The network's work: the mail page, the cloud store's files and the program's updates.
namespace kfm {

void MainFrmWiring::wireMailPage()
{
    MailPage& mail = m_commands.mail;
    m_frm.setPageBuilder(pgEMail, [this] { buildMailPage(); });
    connect(m_frm.SendMailGB, &QPushButton::clicked, &mail, &MailPage::SendMailGBClick);
    connect(&mail, &MailPage::changed, this, [this] { m_frm.SendMailGB->setEnabled(m_commands.mail.sendEnabled()); });
    m_hooks.fill(mail.runJob, [this](std::shared_ptr<MailSendJob> job, std::function<void()> done) {
        m_workers->run(
            [job] { job->run(); },
            [this, job, done = std::move(done)] { finishWork(CloseAfterWork::Work::Mail, !job->result().sent, done); });
    });
}

void MainFrmWiring::buildMailPage()
{
    m_mailPage = new TMailPage(m_commands.mail);
    m_frm.setPageContent(pgEMail, m_mailPage);
    if (const StickState* state = m_commands.sticks())
        m_mailPage->setStickRoots(state->ADriveList());
}

TMailPage* MainFrmWiring::mailPage()
{
    m_frm.buildPage(pgEMail);
    return m_mailPage;
}

TCheckCloudFiles* MainFrmWiring::cloudWindow()
{
    if (!m_cloudWindow)
        m_cloudWindow = new TCheckCloudFiles(m_commands.cloud, &m_frm);
    return m_cloudWindow;
}

void MainFrmWiring::wireCloud()
{
    CloudSession& cloud = m_commands.cloud;
    // Built when first opened; from then on it shows itself when asked.
    connect(&cloud, &CloudSession::showWindow, this, [this] {
        if (m_cloudWindow)
            return;
        QWidget* window = cloudWindow();
        window->show();
        window->raise();
        window->activateWindow();
    });
    m_hooks.fill(cloud.runOnWorker, [this](std::function<void()> work, std::function<void()> done) {
        m_workers->run(std::move(work), [this, done = std::move(done)] {
            done();
            if (m_commands.cloud.busy())
                return; // the session's next step runs on
            workEnded(CloseAfterWork::Work::Download, std::exchange(m_downloadFailed, false));
        });
    });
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
        m_frm.GetFolderListGB->setEnabled(c.folderListEnabled());
    };
    connect(&cloud, &CloudSession::changed, this, applyCloud);
    applyCloud();
    // Closing the list shows the "Tools" ribbon page and re-reads the active page, so the catalogue
    // lists what was fetched. The button that opened the list goes out of sight with its page; the
    // keyboard goes to the ribbon's tabs (one arrow key back to it), not on to "Serial #", whose text
    // the next key would overwrite.
    connect(&cloud, &CloudSession::closed, this, [this] {
        m_frm.AdvToolBarPager1->setCurrentIndex(0);
        m_commands.shellLogic().AdvPagerChange(m_commands.shellLogic().activePage());
        m_frm.AdvToolBarPager1->tabBar()->setFocus(Qt::OtherFocusReason);
    });
}

void MainFrmWiring::wireUpdates()
{
    // The connection test and the update run block a worker, never the window.
    m_hooks.fill(m_commands.webUpdate.runner, [this](std::function<void()> work, std::function<void()> done) {
        m_workers->run(std::move(work), std::move(done));
    });
    UpdateCheckCommands& updates = m_commands.updates;
    connect(m_frm.CheckForUpdatesMNU, &QAction::triggered, &updates, &UpdateCheckCommands::CheckVersionClick);
    connect(m_frm.AlwaysCheckOnStartupMNU, &QAction::triggered, &updates,
            &UpdateCheckCommands::AlwaysCheckVersiononStartupClick);
}

} // namespace kfm
