#pragma once

#include "DeploymentConfig.h"
#include "setup/ParmStrings.h"
#include "setup/SetupChangeTracker.h"
#include "setup/SetupData.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kfm {

class Clock;
class Dialogs;
class tInfo;

// Pages of the main pager, in order.
enum tMainPage { pgSysSettings, pgKelvor140, pgKelvor180, pgKelvorIn, pgKelvorOut, pgEMail };

// What the window shows of the shell's own state; the widget applies it after controlsChanged().
struct MainFrmControls
{
    QString statusPanel0;
    QString statusPanel1;
    QString statusPanel3;
    bool write2HexVisible = true;
    bool write2DfuVisible = true;
    bool writeMenuCCodeVisible = true;
    bool pcbVersionVisible = false;
    bool serialNumberVisible = false;
    bool sendMailVisible = false; // enabling it is the mail page's
    bool kelvor180TabVisible = true;
    bool webUpdateVisible = true;
    bool downloadAllVisible = true;
    bool downloadAllEnabled = true;
    QString downloadAllCaption = QStringLiteral("Download All...");
    bool debugLogChecked = false;
    bool alwaysCheckChecked = false;
    QString mailFolder;
    // With Qt's "[*]" where the changed mark goes; the mark shows while windowModified.
    QString windowTitle;
    bool windowModified = false;
};

// The machine the program runs on, as window creation needs it.
struct MainFrmEnvironment
{
    QString documentsFolder; // empty when the system reports none
    QString workingFolder;
    QString programFolder; // with trailing separator
    QString catalogueRoot; // with trailing separator
    QString computerName;
    DeploymentConfig deployment;
};

// The main window's own state and handlers: creation, page activation, close and the status bar
// menu. What belongs to a subsystem is reached through the subsystem hooks, which the composition
// fills; a hook left empty does nothing.
class TMainFrmLogic final : public QObject
{
    Q_OBJECT

public:
    enum class SaveOutcome { Saved, Cancelled, Failed };

    struct Hooks
    {
        std::function<void()> createUsbDetector;
        std::function<void()> clearCurrentBlockChecks;
        std::function<void()> buildIONamesGrid;
        std::function<void()> rebuildParmGrid;
        std::function<void()> setupBoardPages;
        std::function<void(tSystem)> listBoardFiles;
        std::function<void()> storeRecentList;
        std::function<void(const QString& section)> switchRecentList;
        std::function<void()> bindRecentList;
        std::function<bool()> stickChosenAndAttached;
        std::function<QString()> chosenStickRoot;
        std::function<void(const QString& folder)> activateMailPage;
        std::function<void()> clearMailStatus;
        // Gives the update client its server, its description file and the program folder.
        std::function<void()> configureUpdateClient;
        // Switches the update client's log on (with its file name) or off.
        std::function<void(bool on, const QString& logFileName)> switchUpdateLog;
        // Save for the exit question; on success `savedFile` is the full name written.
        std::function<SaveOutcome(QString& savedFile)> save;
        std::function<void()> release;
    };

    TMainFrmLogic(tInfo& info, Dialogs& dialogs, const Clock& clock, MainFrmEnvironment environment,
                  QObject* parent = nullptr);

    Hooks hooks;

    void FormCreate();
    void AdvPagerChange(tMainPage page);
    // True when the window may close.
    bool FormClose();
    // A close asked for while work runs that must end first: the question comes now, not when the
    // work has ended. True when the user let the window close; the close that follows the work does
    // not ask again unless the setup changed in between.
    bool CloseAfterWorkClick();
    // The status bar says the window closes when the work ends; a close given up takes it back.
    void setClosingStatus(const QString& text);
    // The close waiting for work was given up (the work failed): the next close asks anew.
    void closeGivenUp();
    // Panel 3 shown whole, for texts longer than the panel.
    void StatusPanelClick();
    // The setup may have changed (an edit in a grid or the link editor).
    void setupEdited();
    // The setup is what its file holds, or a fresh start.
    void setupStored();
    void setCurrentSetupFile(const QString& fileName);
    void DebugLoggingClick();
    void setStatusPanel3(const QString& text);
    void setAlwaysCheckChecked(bool checked);

    tMainPage activePage() const { return m_activePage; }
    const MainFrmControls& controls() const { return m_controls; }
    const MainFrmEnvironment& environment() const { return m_env; }
    bool leakReportOn() const { return m_leakReport; }
    const Clock& clock() const { return m_clock; }

    SetupData data;
    ParmStrings parmStrings;
    QString DocsPathFileName;
    QString AppPathFileName;
    QString AppPath;
    bool DebugLog = false;
    SetupChangeTracker setupChanges{data};

    // One of the first three developer workstations: every developer tool is shown.
    static bool isDeveloperWorkstation(const MainFrmEnvironment& env);
    static QString MailPageFolder(bool stickChosen, const QString& stickRoot, const QString& documentsFolder,
                                  const QString& programFolder);

signals:
    void controlsChanged();
    void pageChanged(kfm::tMainPage page);

private:
    void applyDeveloperWorkstation();
    void applyTitle();
    // The save-before-exit question, asked only when the setup has unsaved changes; true to close.
    bool confirmClose();
    // The board page itself lists its catalogue folder (listBoardFiles).
    void activateBoardPage(tSystem board);
    template <typename... Args, typename F> static void call(const F& hook, Args&&... args)
    {
        if (hook)
            hook(std::forward<Args>(args)...);
    }

    tInfo& m_info;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    MainFrmEnvironment m_env;
    MainFrmControls m_controls;
    tMainPage m_activePage = pgSysSettings;
    bool m_leakReport = false;
    QString m_setupFile;
    bool m_closeConfirmed = false;
    quint64 m_confirmedGeneration = 0;
    bool m_closingShown = false;
    QString m_statusBeforeClosing;
};

} // namespace kfm
