/*
 * Wires the USB stick side of the main window: the stick write run on a worker thread, the
 * contents and eject commands, the ribbon's radio list of sticks and the config and contents
 * windows, which are built on first use. Hooks filled through m_hooks call back into this object,
 * and m_writing is shared by the write job, applyWriteButton, busy() and the close handling.
 * wireSticks runs once the commands have created the stick state; from then on its list, choice
 * and caption changes reach the ribbon and the mail page.
 */
#include "MainFrmWiring.h"
#include "TMainFrm.h"
#include "app/MainFrmCommands.h"
#include "gui/WorkerThreads.h"
#include "gui/firmware/StickJobThread.h"
#include "gui/firmware/TConfigSettingForm.h"
#include "gui/firmware/TParameterFrame.h"
#include "gui/firmware/TStickContentsForm.h"
#include "gui/mail/TMailPage.h"
#include "gui/widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>

#include <utility>

// The stick: its list on the ribbon, the write to it, its contents and its eject.
namespace kfm {

void MainFrmWiring::wireStickWrite()
{
    // The write is held only while the modal dialog runs, and the dialog's callback calls it from
    // there; it is emptied after exec returns, so the callback does nothing outside a dialog.
    m_hooks.fill(m_commands.view.showConfigDialog, [this](std::function<void()> write) {
        m_pendingConfigWrite = std::move(write);
        TConfigSettingForm* dialog = configSetting();
        KeepInFrontOfTopWindows(dialog);
        dialog->exec();
        m_pendingConfigWrite = nullptr;
    });
    m_hooks.fill(m_commands.view.runJob, [this](std::shared_ptr<StickWriteJob> job,
                                                std::function<void(const StickWriteResult&)> done) {
        // Set first, so that busy() reports the write and a close is refused while it runs.
        m_writing = true;
        applyWriteButton();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The cursor and m_writing are reset before finishWork, so workEnded sees busy() false and
        // may close the window. The inner lambda takes `result` by reference, which holds because
        // finishWork calls it before returning.
        RunStickJobOnThread(*m_workers, this, std::move(job), [this, done](const StickWriteResult& result) {
            QApplication::restoreOverrideCursor();
            m_writing = false;
            applyWriteButton();
            finishWork(CloseAfterWork::Work::StickWrite, result.outcome != StickWriteResult::Written,
                       [&] { done(result); });
            // The focus goes back only after done's message boxes are answered.
            returnFocus(m_focusBeforeWrite); // its message answered
        });
    });
}

void MainFrmWiring::wireStickTools()
{
    StickTools& tools = m_commands.stickTools;
    // Stick tools' background work shares the same worker threads as everything else.
    m_hooks.fill(tools.runOnWorker, [this](std::function<void()> work, std::function<void()> done) {
        m_workers->run(std::move(work), std::move(done));
    });
    connect(m_frm.StickContentsGB, &QPushButton::clicked, &tools, &StickTools::StickContentsClick);
    connect(m_frm.StickContentsMNU, &QAction::triggered, &tools, &StickTools::StickContentsClick);
    connect(m_frm.EjectStickGB, &QPushButton::clicked, &tools, &StickTools::EjectStickClick);
    connect(m_frm.EjectStickMNU, &QAction::triggered, &tools, &StickTools::EjectStickClick);
    connect(m_frm.EjectAfterWritingMNU, &QAction::triggered, &tools, &StickTools::EjectAfterWritingClick);
    connect(&tools, &StickTools::contentsChanged, this, [this] {
        if (m_stickContents)
            m_stickContents->setContents(m_commands.stickTools.contents(), m_commands.stickTools.headline());
    });
    connect(&tools, &StickTools::showContents, this, [this] { stickContentsWindow()->showFront(); });
    // Keeps each button and its menu twin in step with StickTools; it is run once at once for the
    // state held now.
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

void MainFrmWiring::wireSticks(StickState* state)
{
    const auto showChoice = [this] {
        // Exclusive buttons cannot all be unchecked, so when `chosen` matches no button's id,
        // every button ends unchecked only with exclusivity off.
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
        // The current button texts are compared with the new items; an equal list only re-checks
        // the choice instead of rebuilding the buttons.
        for (const QAbstractButton* button : m_frm.USBStickRG->findChild<QButtonGroup*>()->buttons())
            shown << button->text();
        if (shown == items)
            showChoice();
        else
            TMainFrm::fillRadioGroup(m_frm.USBStickRG, items, m_commands.sticks()->selectedIndex());
    };
    connect(state, &StickState::listChanged, this, fillList);
    connect(state, &StickState::choiceChanged, this, showChoice);
    // The mail page follows the sticks once it is built; until then only its folder does.
    connect(state, &StickState::listChanged, this, [this, state] {
        if (m_mailPage)
            m_mailPage->setStickRoots(state->ADriveList());
    });
    // Before the mail page is built, only the mail folder follows the drive, and only for a
    // non-empty root that differs from the current folder.
    connect(state, &StickState::driveSelectorChanged, this, [this](const QString& root) {
        if (m_mailPage)
            m_mailPage->pointAtDrive(root);
        else if (!root.isEmpty() && m_commands.mail.files.folder() != root)
            m_commands.mail.setFolder(root);
    });
    // Covers a mail page built before the stick state existed.
    if (m_mailPage)
        m_mailPage->setStickRoots(state->ADriveList());
    connect(state, &StickState::writeButtonChanged, this, [this](const QString& caption, bool) {
        m_frm.USBWriteGB->setText(caption);
        applyWriteButton();
    });
    // The state filled itself before anyone listened: show what it holds now.
    fillList(state->items());
    // An empty caption leaves the button's current text in place.
    if (!state->writeCaption().isEmpty())
        m_frm.USBWriteGB->setText(state->writeCaption());
    applyWriteButton();
}

void MainFrmWiring::applyWriteButton()
{
    const StickState* state = m_commands.sticks();
    // Disabled while writing, and before the stick state exists (sticks() is null until then).
    m_frm.USBWriteGB->setEnabled(!m_writing && state && state->writeEnabled());
}

void MainFrmWiring::refreshBoardFrames()
{
    // Entries stay null until their page is built.
    for (TParameterFrame* frame : m_boardFrames)
        if (frame) // a page not built yet shows what is listed when it is
            frame->refresh();
}

TConfigSettingForm* MainFrmWiring::configSetting()
{
    // Built once, with the main window as its parent; its accept callback goes through
    // m_pendingConfigWrite.
    if (!m_configSetting)
        m_configSetting = new TConfigSettingForm(
            [this] {
                if (m_pendingConfigWrite)
                    m_pendingConfigWrite();
            },
            &m_frm);
    return m_configSetting;
}

TStickContentsForm* MainFrmWiring::stickContentsWindow()
{
    if (!m_stickContents) {
        m_stickContents = new TStickContentsForm(&m_frm);
        // Filled at once, because contentsChanged updates only a window that already exists.
        m_stickContents->setContents(m_commands.stickTools.contents(), m_commands.stickTools.headline());
        connect(m_stickContents, &TStickContentsForm::closed, &m_commands.stickTools,
                &StickTools::StickContentsClosed);
    }
    return m_stickContents;
}

} // namespace kfm
