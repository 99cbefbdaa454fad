#pragma once

#include "HookScope.h"
#include "app/CloseAfterWork.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace kfm {

class Dialogs;
class MainFrmCommands;
class StickState;
class SysSettingsPage;
class TConfigSettingForm;
class TCheckCloudFiles;
class TStickContentsForm;
class TIOLinkFrm;
class TMailPage;
class TMainFrm;
class TParameterFrame;
class WorkerThreads;

// Puts the subsystems' widgets into the main window and connects its controls to the commands.
// Created before window creation runs, so the stick state it creates is shown from the start.
class MainFrmWiring final : public QObject
{
    Q_OBJECT

public:
    // Made for `frm` and owned by it alone: it goes first when the window goes, while every control
    // it wired is still there.
    static MainFrmWiring& Attach(TMainFrm& frm, MainFrmCommands& commands, Dialogs& dialogs,
                                 bool developerWorkstation);
    // Asks running work to end (a stick write runs to its end), joins every worker and empties every
    // hook it filled.
    ~MainFrmWiring() override;

    TIOLinkFrm* ioLink() const { return m_ioLink; }
    SysSettingsPage* sysSettings() const { return m_sysSettings; }
    // These are built when first shown or asked for: the idle window holds only what it shows.
    TConfigSettingForm* configSetting();
    TMailPage* mailPage();
    TCheckCloudFiles* cloudWindow();
    TParameterFrame* boardFrame(int board);
    TStickContentsForm* stickContentsWindow();

protected:
    // Sees the window's close before the window refuses it for running work.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainFrmWiring(TMainFrm& frm, MainFrmCommands& commands, Dialogs& dialogs, bool developerWorkstation);
    CloseAfterWork::Work runningWork() const;
    // Work has ended: closes the window now when the user asked while it ran.
    void workEnded(CloseAfterWork::Work work, bool failed);
    // Runs the work's own end handler `done` and tells the close about the end.
    void finishWork(CloseAfterWork::Work work, bool failed, const std::function<void()>& done);
    void wireQuickAccessBar();
    void wireLinkWindow(Dialogs& dialogs, bool developerWorkstation);
    void wireStickWrite();
    void wireNameLinking();
    void placeLinkWindow();
    void keepLinkWindowPlace();
    void wireSticks(StickState* state);
    void rebuildReOpenMenu();
    void applyWriteButton();
    void refreshBoardFrames();
    static void returnFocus(QPointer<QWidget>& focus);
    void wireMailPage();
    void buildMailPage();
    void wireCloud();
    void wireStickTools();
    void wireUpdates();

    TMainFrm& m_frm;
    MainFrmCommands& m_commands;
    SysSettingsPage* m_sysSettings = nullptr;
    TConfigSettingForm* m_configSetting = nullptr;
    TIOLinkFrm* m_ioLink = nullptr;
    TMailPage* m_mailPage = nullptr;
    TCheckCloudFiles* m_cloudWindow = nullptr;
    TStickContentsForm* m_stickContents = nullptr;
    std::array<TParameterFrame*, 4> m_boardFrames{};
    std::function<void()> m_pendingConfigWrite;
    bool m_writing = false;
    CloseAfterWork m_closeAfterWork;
    bool m_downloadFailed = false; // a file of the running cloud work did not come
    bool m_ioLinkPlaced = false;
    // Where the keyboard was before a stick write took it away, to go back to.
    QPointer<QWidget> m_focusBeforeWrite;
    // The program's worker threads, all of them: the window's work runs nowhere else.
    std::unique_ptr<WorkerThreads> m_workers;
    // Every hook of the commands and the window that calls into this object.
    HookScope m_hooks;
};

} // namespace kfm
