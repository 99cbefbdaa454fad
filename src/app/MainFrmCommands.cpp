/*
 * Commands behind the main window's buttons, plus the wiring between the shell and the objects
 * that do the work. The constructor connects the setup grids, file, firmware, mail, cloud, update
 * and stick-tool objects to the shell. The shell reaches this object only through the lambdas
 * installed in its Hooks by wireShellHooks and wireUpdates. Windows reach it through the optional
 * `view` callbacks, each tested before use, so the commands also run with no window attached. The
 * stick state is created late by the createUsbDetector hook and reset by the release hook, so
 * every stick query here first checks m_sticks for null.
 */
#include "MainFrmCommands.h"

#include "links/LinkDataExport.h"
#include "links/LinkTexts.h"
#include "links/MenuDescriptors.h"
#include "platform/StickEjectorFactory.h"
#include "shell/BuildInfo.h"
#include "shell/Dialogs.h"
#include "shell/tInfo.h"
#include "update/UpdateSettings.h"
#include "usb/UsbTexts.h"

#include <QDir>
#include <QFileInfo>

namespace kfm {

namespace {

// Converts the shell's page to the page the firmware writer expects; the e-mail page and any value
// not listed give Other.
ActivePage activePageOf(tMainPage page)
{
    switch (page) {
    case pgSysSettings:
        return ActivePage::SystemSettings;
    case pgKelvor140:
        return ActivePage::Kelvor140;
    case pgKelvor180:
        return ActivePage::Kelvor180;
    case pgKelvorIn:
        return ActivePage::KelvorIn;
    case pgKelvorOut:
        return ActivePage::KelvorOut;
    case pgEMail:
        break;
    }
    return ActivePage::Other;
}

} // namespace

// The lambdas given to stickTools read m_sticks, firmware and m_shell when they are called, not
// when they are built, so they see the stick state that createUsbDetector creates later.
MainFrmCommands::MainFrmCommands(TMainFrmLogic& shell, tInfo& info, Dialogs& dialogs, QString catalogueRoot,
                                 QString documentsFolder, QString workingFolder, ListerFactory listerFactory,
                                 const tApplicationFiles& catalogue, QObject* parent)
    : QObject(parent), parms(shell.data), names(shell.data, dialogs),
      files(shell.data, shell.parmStrings, info, dialogs, recent, documentsFolder, workingFolder),
      firmware(dialogs, shell.data, shell.parmStrings, std::move(catalogueRoot),
               boardPageHooks(documentsFolder, workingFolder), stickWriterHooks(), catalogue),
      mail(dialogs, shell.environment().deployment.mail,
           {shell.environment().computerName, QString::fromLatin1(FileVersion), documentsFolder, workingFolder}),
      cloud(dialogs, shell.environment().catalogueRoot), webUpdate(shell.clock()),
      aboutBox(info, shell.clock(), webUpdate), updates(info, shell.clock(), webUpdate, aboutBox),
      stickTools(
          info,
          {.stickRoot = [this] { return m_sticks ? m_sticks->xUSBDrv() : QString(); },
           .stickListed = [this](const QString& root) { return m_sticks && m_sticks->ADriveList().contains(root); },
           .pcFirmware =
               [this] {
                   // Indexed by board number 0 to SystemCount-1; each entry is what PageFirmware
                   // derives from that board's page and the catalogue root.
                   std::array<QString, SystemCount> files;
                   for (int board = 0; board < SystemCount; ++board)
                       files[std::size_t(board)] =
                           PageFirmware(firmware.page(tSystem(board)), m_shell.environment().catalogueRoot);
                   return files;
               },
           .setup = [this]() -> const SetupData& { return m_shell.data; }},
          [] { return CreatePlatformStickEjector(); }),
      m_shell(shell), m_info(info), m_dialogs(dialogs), m_workingFolder(std::move(workingFolder)),
      m_listerFactory(std::move(listerFactory))
{
    // These callbacks run from inside the file commands: after a setup read both grids reload, and
    // a firmware entry chosen from the recent list goes to a board page.
    files.setHooks(SetupFileCommands::Hooks{
        .takeFirstStick = [this] { takeFirstStick(); },
        .redisplayLinks = [this] { redisplayLinks(); },
        .dataRead =
            [this] {
                parms.UpdateParmsSG();
                names.refresh();
            },
        .clearCurrentBlockChecks =
            [this] {
                names.refresh(); // the names were defaulted: show them before their checks are cleared
                names.ClearAllChecks1Click();
            },
        .firmwareEntryChosen =
            [this](const QString& firmwareFile) {
                // A firmware entry of a main-board list is shown on its own page, never read as setup text.
                const tSystem board = recent.section() == QStringLiteral("Kelvor180_MRU") ? stKelvor180 : stKelvor140;
                // The recent list's current section picks the board: Kelvor180_MRU gives the 180
                // page, and any other section gives the 140 page.
                firmware.page(board).showBrowsedFile(firmwareFile);
                boardPagesChanged();
            },
    });
    connect(&files, &SetupFileCommands::captionChanged, this, &MainFrmCommands::captionChanged);
    connect(&names, &IONamesModel::nameEdited, this, &MainFrmCommands::redisplayLinks);
    // Every change of the setup's texts and marks passes through one of the two grids' models.
    for (const QAbstractItemModel* setupGrid :
         {static_cast<QAbstractItemModel*>(&parms), static_cast<QAbstractItemModel*>(&names)}) {
        // dataChanged carries cell edits and modelReset carries whole reloads, so both are
        // forwarded, or one kind of change would go unseen.
        connect(setupGrid, &QAbstractItemModel::dataChanged, &stickTools, &StickTools::setupChanged);
        connect(setupGrid, &QAbstractItemModel::modelReset, &stickTools, &StickTools::setupChanged);
        connect(setupGrid, &QAbstractItemModel::dataChanged, &m_shell, &TMainFrmLogic::setupEdited);
        connect(setupGrid, &QAbstractItemModel::modelReset, &m_shell, &TMainFrmLogic::setupEdited);
    }
    connect(&files, &SetupFileCommands::setupStored, &m_shell, &TMainFrmLogic::setupStored);
    connect(&files, &SetupFileCommands::currentFileChanged, &m_shell, &TMainFrmLogic::setCurrentSetupFile);
    wireShellHooks();
    wireUpdates();
}

// Sets the update client's log folder, sends the status texts of the about box and the update
// checks to the third status panel, and installs the shell's update hooks.
void MainFrmCommands::wireUpdates()
{
    // The log lives in the program's data folder, beside the catalogue.
    webUpdate.logFolder = m_shell.environment().catalogueRoot;
    connect(&aboutBox, &TAboutBoxLogic::statusPanelText, &m_shell, &TMainFrmLogic::setStatusPanel3);
    connect(&updates, &UpdateCheckCommands::statusPanelText, &m_shell, &TMainFrmLogic::setStatusPanel3);
    connect(&updates, &UpdateCheckCommands::alwaysCheckChanged, &m_shell, &TMainFrmLogic::setAlwaysCheckChecked);
    TMainFrmLogic::Hooks& h = m_shell.hooks;
    // The settings are built again from the deployment's update profile and the program folder
    // each time the shell calls this hook.
    h.configureUpdateClient = [this] {
        webUpdate.setSettings(
            UpdateSettingsFor(m_shell.environment().deployment.update, m_shell.environment().programFolder));
    };
    // Switching off keeps the last log file name; switching on replaces it before logging is
    // enabled.
    h.switchUpdateLog = [this](bool on, const QString& logFileName) {
        if (on)
            webUpdate.logFileName = logFileName;
        webUpdate.logging = on;
    };
}

MainFrmCommands::~MainFrmCommands() = default;

// The two folder lambdas capture copies of the strings, so they stay valid after the constructor's
// arguments are gone; the other two capture this.
BoardPageHooks MainFrmCommands::boardPageHooks(const QString& documentsFolder, const QString& workingFolder)
{
    return BoardPageHooks{.setCaption = [this](const QString& caption) { emit captionChanged(caption); },
                          .addRecent = [this](const QString& file) { recent.add(file); },
                          .documentsFolder = [documentsFolder] { return documentsFolder; },
                          .workingFolder = [workingFolder] { return workingFolder; }};
}

// Hooks the firmware writer uses around a stick write; each one reaches the window only through an
// optional view callback.
StickWriterHooks MainFrmCommands::stickWriterHooks()
{
    StickWriterHooks hooks;
    hooks.disableWriteButton = [this] {
        if (m_sticks)
            m_sticks->setWriteEnabled(false);
    };
    hooks.showConfigDialog = [this](std::function<void()> write) {
        if (view.showConfigDialog)
            view.showConfigDialog(std::move(write));
    };
    // Without a window the write runs straight through.
    hooks.runJob = [this](std::shared_ptr<StickWriteJob> job, std::function<void(const StickWriteResult&)> write) {
        // The stick tools wait for the write, and read the stick again (or eject it) once it ended.
        stickTools.writeStarted();
        // The caller's completion runs first, then the stick tools learn that the write ended and
        // whether it was Written.
        auto done = [this, write = std::move(write)](const StickWriteResult& result) {
            write(result);
            stickTools.writeEnded(result.outcome == StickWriteResult::Written);
        };
        // Either way writeStarted has already been called, and it is matched by the writeEnded
        // inside done once the job reports its result.
        if (view.runJob)
            view.runJob(std::move(job), std::move(done));
        else
            done(job->run());
    };
    return hooks;
}

void MainFrmCommands::boardPagesChanged()
{
    if (view.boardPageListed)
        view.boardPageListed();
}

// Installs the lambdas the shell calls for stick detection, mail, grids, board pages, the recent
// list, saving and shutdown, and sends the status texts of mail, stick tools and cloud to the
// third panel.
void MainFrmCommands::wireShellHooks()
{
    TMainFrmLogic::Hooks& h = m_shell.hooks;
    // This object keeps ownership of the stick state; sticksCreated passes the raw pointer on.
    // List changes and choice changes both make the stick tools refresh.
    h.createUsbDetector = [this] {
        m_sticks = std::make_unique<StickState>(m_listerFactory());
        connect(m_sticks.get(), &StickState::listChanged, &stickTools, &StickTools::refresh);
        connect(m_sticks.get(), &StickState::choiceChanged, &stickTools, &StickTools::refresh);
        emit sticksCreated(m_sticks.get());
    };
    h.clearCurrentBlockChecks = [this] { names.ClearAllChecks1Click(); };
    h.activateMailPage = [this](const QString& folder) {
        // Without a stick, the open setup file's folder is nearer to what is sent than the defaults.
        const bool stick = m_sticks && m_sticks->USBAttached() && !m_sticks->xUSBDrv().isEmpty();
        const QString setupFolder = files.CurrentSetupFile.isEmpty() ? QString() : QFileInfo(files.CurrentSetupFile).path();
        // Example: no stick attached and /setups/a.ini open, with /setups existing, opens mail on
        // /setups; with a chosen attached stick, or no file open, mail opens on folder.
        mail.activate(!stick && !setupFolder.isEmpty() && QFileInfo(setupFolder).isDir() ? setupFolder : folder);
    };
    h.clearMailStatus = [this] { mail.clearStatus(); };
    connect(&mail, &MailPage::statusPanelText, &m_shell, &TMainFrmLogic::setStatusPanel3);
    connect(&stickTools, &StickTools::status, &m_shell, &TMainFrmLogic::setStatusPanel3);
    connect(&cloud, &CloudSession::statusText, &m_shell, &TMainFrmLogic::setStatusPanel3);
    h.buildIONamesGrid = [this] { names.refresh(); };
    h.rebuildParmGrid = [this] { parms.SetupParmsSG(); };
    h.setupBoardPages = [this] {
        m_pcbVersions = firmware.SetupPCBVersion_Kelvor140();
        firmware.activatePage(stKelvor140);
        m_pcbVersions = firmware.SetupPCBVersion_Kelvor180();
        firmware.activatePage(stKelvor180);
        emit pcbVersionsChanged(m_pcbVersions);
    };
    h.listBoardFiles = [this](tSystem board) {
        firmware.activatePage(board);
        boardPagesChanged();
    };
    h.bindRecentList = [this] { recent.bind(m_info); };
    h.storeRecentList = [this] { recent.store(); };
    h.switchRecentList = [this](const QString& section) { recent.setSection(section); };
    // The same test as in activateMailPage: a stick state exists, it reports a stick attached, and
    // it has a chosen root.
    h.stickChosenAndAttached = [this] { return m_sticks && m_sticks->USBAttached() && !m_sticks->xUSBDrv().isEmpty(); };
    h.chosenStickRoot = [this] { return m_sticks ? m_sticks->xUSBDrv() : QString(); };
    // savedFile receives the file name whatever the result; Cancelled, or any value not listed,
    // gives the shell's Cancelled.
    h.save = [this](QString& savedFile) {
        const SetupFileCommands::SaveOutcome outcome = files.SaveFileGBClick();
        savedFile = outcome.fileName;
        switch (outcome.result) {
        case SetupFileCommands::SaveResult::Written:
            return TMainFrmLogic::SaveOutcome::Saved;
        case SetupFileCommands::SaveResult::Failed:
            return TMainFrmLogic::SaveOutcome::Failed;
        case SetupFileCommands::SaveResult::Cancelled:
            break;
        }
        return TMainFrmLogic::SaveOutcome::Cancelled;
    };
    // After the reset every stick query in this object sees null and answers with an empty root or
    // false.
    h.release = [this] {
        m_sticks.reset();
        recent.store();
    };
}

// Picks the first stick only when none is chosen yet, and reads its FAT type unless it is already
// known to be FAT32; with no stick state it does nothing.
void MainFrmCommands::takeFirstStick()
{
    if (!m_sticks)
        return;
    if (m_sticks->xUSBDrv().isEmpty())
        m_sticks->USBGetFirstStick();
    if (m_sticks->xUSBFat() != UsbTexts::Fat32)
        m_sticks->USBReadFATType();
}

void MainFrmCommands::redisplayLinks()
{
    // Links are redrawn only when the view reports that the link window is shown; a view without
    // these callbacks skips the redraw.
    if (view.linkWindowShown && view.linkWindowShown() && view.displayLinks)
        view.displayLinks();
}

// With no stick state this is a default StickTarget; otherwise it holds the listed drive count,
// the chosen root, the FAT type, and whether a list entry is selected (index 0 or above).
StickTarget MainFrmCommands::stickTarget() const
{
    if (!m_sticks)
        return {};
    return StickTarget{static_cast<int>(m_sticks->ADriveList().size()), m_sticks->xUSBDrv(), m_sticks->xUSBFat(),
                       m_sticks->selectedIndex() >= 0};
}

void MainFrmCommands::BrowseFileGBClick()
{
    switch (m_shell.activePage()) {
    case pgSysSettings:
        files.BrowseSetupFile();
        break;
    case pgKelvor140:
    case pgKelvor180:
    case pgKelvorIn:
    case pgKelvorOut:
        // The four board pages map to tSystem by their offset from pgKelvor140 (pgKelvor140 gives
        // 0), so these pages must keep the same order as tSystem.
        firmware.BrowseFilesonPC(static_cast<tSystem>(m_shell.activePage() - pgKelvor140));
        boardPagesChanged();
        break;
    case pgEMail:
        mail.BrowseAttachment();
        break;
    }
}

void MainFrmCommands::SaveFileGBClick()
{
    // The outcome is dropped here; the shell's save hook calls the same method when it needs the
    // result.
    files.SaveFileGBClick();
}

void MainFrmCommands::USBWriteGBClick()
{
    firmware.USBWriteGBClick(activePageOf(m_shell.activePage()), stickTarget());
}

void MainFrmCommands::ExportLinkDataGBClick()
{
    // Both generated files are written to the working folder, and reportGeneratedFile builds the
    // shown path from that same folder.
    reportGeneratedFile(LinkTexts::LinkDataFileName, kfm::ExportLinkDataGBClick(m_shell.data.LinkData, m_workingFolder));
}

void MainFrmCommands::WriteMenuCCodeGBClick()
{
    reportGeneratedFile(LinkTexts::MenuDescriptorsFileName, kfm::WriteMenuCCodeGBClick(m_workingFolder));
}

// On failure only the error dialog appears; on success the message shows the absolute path in
// native separators, for example the working folder /w joined with the file name.
void MainFrmCommands::reportGeneratedFile(const char* fileName, const Expected<>& written)
{
    if (!written) {
        m_dialogs.error(written.error());
        return;
    }
    const QString path = QDir(m_workingFolder).absoluteFilePath(QString::fromLatin1(fileName));
    m_dialogs.inform(QString::fromLatin1(LinkTexts::FileWritten).arg(QDir::toNativeSeparators(path)));
}

} // namespace kfm
