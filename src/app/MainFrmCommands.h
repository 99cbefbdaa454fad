#pragma once

#include "StickTools.h"
#include "TMainFrmLogic.h"
#include "cloud/CloudSession.h"
#include "firmware/FirmwarePages.h"
#include "mail/MailPage.h"
#include "setup/IONamesModel.h"
#include "setup/ParmGridModel.h"
#include "setup/RecentFiles.h"
#include "setup/SetupFileCommands.h"
#include "update/TAboutBoxLogic.h"
#include "update/UpdateCheckCommands.h"
#include "update/WebUpdateClient.h"
#include "usb/StickState.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kfm {

// The subsystems of the main window and the shared commands that depend on the active page. It fills
// the window logic's hooks, so creation, page activation and close reach the subsystems in the
// order the window prescribes; the widgets only show these objects and forward to them.
class MainFrmCommands final : public QObject
{
    Q_OBJECT

public:
    using ListerFactory = std::function<std::unique_ptr<StickLister>()>;

    // What only the desktop can do; each may stay empty (tests, the headless build).
    struct ViewHooks
    {
        std::function<bool()> linkWindowShown;
        std::function<void()> displayLinks;
        std::function<void(std::function<void()> write)> showConfigDialog;
        std::function<void(std::shared_ptr<StickWriteJob>, std::function<void(const StickWriteResult&)>)> runJob;
        std::function<void()> boardPageListed;
    };

    MainFrmCommands(TMainFrmLogic& shell, tInfo& info, Dialogs& dialogs, QString catalogueRoot, QString documentsFolder,
                    QString workingFolder, ListerFactory listerFactory,
                    const tApplicationFiles& catalogue = ApplicationFiles, QObject* parent = nullptr);
    ~MainFrmCommands() override;

    ViewHooks view;

    RecentFiles recent;
    ParmGridModel parms;
    IONamesModel names;
    SetupFileCommands files;
    FirmwarePages firmware;
    MailPage mail;
    CloudSession cloud;
    // The update client `WebUpdate1`, the about box's check and the status bar menu's update commands.
    WebUpdateClient webUpdate;
    TAboutBoxLogic aboutBox;
    UpdateCheckCommands updates;
    // "Stick Contents", "Eject Stick" and "Eject after Writing".
    StickTools stickTools;
    // Created by window creation, as the detector is; null before.
    StickState* sticks() const { return m_sticks.get(); }

    // Shared commands of the quick-access bar and the ribbon.
    void BrowseFileGBClick();
    void SaveFileGBClick();
    void USBWriteGBClick();
    void ExportLinkDataGBClick();
    void WriteMenuCCodeGBClick();

    QStringList pcbVersions() const { return m_pcbVersions; }
    SetupData& setupData() { return m_shell.data; }
    TMainFrmLogic& shellLogic() { return m_shell; }

signals:
    void captionChanged(const QString& caption);
    void sticksCreated(kfm::StickState* state);
    void pcbVersionsChanged(const QStringList& items);

private:
    // A generated file names where it went (the working folder is shown nowhere else), or why not.
    void reportGeneratedFile(const char* fileName, const Expected<>& written);
    BoardPageHooks boardPageHooks(const QString& documentsFolder, const QString& workingFolder);
    StickWriterHooks stickWriterHooks();
    void boardPagesChanged();
    void wireShellHooks();
    void wireUpdates();
    void takeFirstStick();
    void redisplayLinks();
    StickTarget stickTarget() const;

    TMainFrmLogic& m_shell;
    tInfo& m_info;
    Dialogs& m_dialogs;
    QString m_workingFolder;
    ListerFactory m_listerFactory;
    std::unique_ptr<StickState> m_sticks;
    QStringList m_pcbVersions;
};

} // namespace kfm
