/*
 * Window logic of the main frame without widgets: it keeps the control states in m_controls and
 * emits controlsChanged for the view to redraw, and it reaches the subsystems only through
 * `hooks`. FormCreate runs first: it sets the folders, asks for the USB detector, clears the setup
 * and builds the grids and pages. AdvPagerChange records the page, sets the visibility for that
 * page and switches the recent-file list. confirmClose, FormClose and CloseAfterWorkClick share
 * the asked-once state, so a close that waits for work is not asked again while the setup stays
 * unchanged.
 */
#include "TMainFrmLogic.h"

#include "MainFrmTexts.h"
#include "shell/BuildInfo.h"
#include "shell/Clock.h"
#include "shell/Dialogs.h"
#include "shell/tInfo.h"
#include "update/LastVersionCheck.h"
#include "update/UpdateTexts.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace kfm {

TMainFrmLogic::TMainFrmLogic(tInfo& info, Dialogs& dialogs, const Clock& clock, MainFrmEnvironment environment,
                             QObject* parent)
    : QObject(parent), m_info(info), m_dialogs(dialogs), m_clock(clock), m_env(std::move(environment))
{
    // The title follows the modified flag; the call below gives a title before FormCreate runs.
    connect(&setupChanges, &SetupChangeTracker::modifiedChanged, this, &TMainFrmLogic::applyTitle);
    applyTitle();
}

void TMainFrmLogic::applyTitle()
{
    const QString name = QFileInfo(m_setupFile).fileName();
    // "[*]" marks where the window shows its modified mark; a setup file ".../crane.dat" gives
    // "crane.dat[*] - " followed by ProgramName, and no file gives ProgramName followed by "[*]".
    m_controls.windowTitle = name.isEmpty() ? texts::ProgramName + QStringLiteral("[*]")
                                            : name + QStringLiteral("[*] - ") + texts::ProgramName;
    m_controls.windowModified = setupChanges.isModified();
    emit controlsChanged();
}

void TMainFrmLogic::setupEdited()
{
    // check() compares the setup with its stored state; a change of the flag emits
    // modifiedChanged, which redraws the title.
    setupChanges.check();
}

void TMainFrmLogic::setupStored()
{
    setupChanges.markStored();
}

void TMainFrmLogic::setCurrentSetupFile(const QString& fileName)
{
    m_setupFile = fileName;
    applyTitle();
}

namespace {

bool isDeveloperEntry(const MainFrmEnvironment& env, int i)
{
    const QStringList& names = env.deployment.developerComputerNames;
    // An index beyond the list or an empty entry never matches, so an empty computer name cannot
    // match an empty entry.
    return i < names.size() && !names.at(i).isEmpty() && names.at(i) == env.computerName;
}

} // namespace

bool TMainFrmLogic::isDeveloperWorkstation(const MainFrmEnvironment& env)
{
    // Only the first three entries make a developer workstation; the fourth is checked on its own.
    return isDeveloperEntry(env, 0) || isDeveloperEntry(env, 1) || isDeveloperEntry(env, 2);
}

void TMainFrmLogic::applyDeveloperWorkstation()
{
    // A developer machine turns on the leak report and leaves the hex, DFU and C-code write
    // commands as they are; any other machine hides all three.
    if (isDeveloperWorkstation(m_env)) {
        m_leakReport = true;
    } else {
        m_controls.write2HexVisible = false;
        m_controls.write2DfuVisible = false;
        m_controls.writeMenuCCodeVisible = false;
    }
    // The fourth entry shows only the C-code write command, without the other developer settings.
    if (isDeveloperEntry(m_env, 3))
        m_controls.writeMenuCCodeVisible = true;
}

void TMainFrmLogic::FormCreate()
{
    // Panel 0 shows the build comments and panel 1 the file version.
    m_controls.statusPanel0 = texts::VersionPrefix + QString::fromLatin1(BuildComments);
    m_controls.statusPanel1 = texts::VersionPrefix + QString::fromLatin1(FileVersion);
    applyDeveloperWorkstation();

    m_controls.sendMailVisible = false;
    m_controls.kelvor180TabVisible = false;
    emit controlsChanged();
    // The system settings page is activated before the folders and the setup are set; its grid and
    // recent-list hooks run again below once the setup is cleared.
    AdvPagerChange(pgSysSettings);

    // The whole path: on a fresh account even the folder above it may be missing.
    QDir().mkpath(m_env.catalogueRoot);

    DocsPathFileName = m_env.documentsFolder;
    // An empty documents folder ends creation with an exception that carries NoDocumentsFolder, so
    // none of the steps after it run.
    if (DocsPathFileName.isEmpty())
        throw std::runtime_error(texts::NoDocumentsFolder.toStdString());
    AppPathFileName = m_env.workingFolder;

    call(hooks.createUsbDetector);

    ClearData(data);
    setupChanges.markStored(); // the cleared setup is the start, nothing to save
    call(hooks.clearCurrentBlockChecks);

    parmStrings = ParmStrings{};

    call(hooks.buildIONamesGrid);
    call(hooks.rebuildParmGrid);
    call(hooks.setupBoardPages);

    m_controls.debugLogChecked = false;
    DebugLog = false;
    call(hooks.clearMailStatus);

    AppPath = m_env.programFolder;
    m_controls.downloadAllVisible = false;
    m_controls.downloadAllEnabled = false;
    m_controls.downloadAllCaption = QStringLiteral("No Files to Download");

    call(hooks.bindRecentList);
    // The system page's list comes first, to match the page activated above.
    call(hooks.switchRecentList, QStringLiteral("Sys_MRU"));

    call(hooks.configureUpdateClient);
    m_controls.webUpdateVisible = false;
    emit controlsChanged();

    // Only the first run records the current time as the last version check; a stored value is
    // kept.
    if (m_info.ReturnVariable(ivLASTVERSIONCHECK).toString().isEmpty())
        m_info.SetVariable(ivLASTVERSIONCHECK, LastVersionCheck::Text(m_clock.now()));
}

void TMainFrmLogic::activateBoardPage(tSystem board)
{
    m_controls.pcbVersionVisible = false;
    m_controls.serialNumberVisible = false;
    m_controls.sendMailVisible = false;
    // Board pages hide the PCB version, serial number and mail controls, then list the files for
    // that board.
    call(hooks.listBoardFiles, board);
}

void TMainFrmLogic::AdvPagerChange(tMainPage page)
{
    m_activePage = page;
    switch (page) {
    case pgSysSettings:
        m_controls.pcbVersionVisible = false;
        m_controls.serialNumberVisible = true;
        m_controls.sendMailVisible = false;
        call(hooks.rebuildParmGrid);
        call(hooks.buildIONamesGrid);
        call(hooks.storeRecentList);
        call(hooks.switchRecentList, QStringLiteral("Sys_MRU"));
        break;
    case pgKelvor140:
        activateBoardPage(stKelvor140);
        call(hooks.storeRecentList);
        call(hooks.switchRecentList, QStringLiteral("Kelvor140_MRU"));
        break;
    case pgKelvor180:
        activateBoardPage(stKelvor180);
        call(hooks.storeRecentList);
        call(hooks.switchRecentList, QStringLiteral("Kelvor180_MRU"));
        break;
    // The In page keeps whichever recent list was active, and the Out page stores it without
    // switching.
    case pgKelvorIn:
        activateBoardPage(stKelvorIn);
        break;
    case pgKelvorOut:
        activateBoardPage(stKelvorOut);
        call(hooks.storeRecentList);
        break;
    case pgEMail: {
        call(hooks.storeRecentList);
        // A missing hook counts as no stick attached.
        const bool stick = hooks.stickChosenAndAttached && hooks.stickChosenAndAttached();
        m_controls.mailFolder =
            MailPageFolder(stick, stick && hooks.chosenStickRoot ? hooks.chosenStickRoot() : QString(),
                           DocsPathFileName.isEmpty() ? m_env.documentsFolder : DocsPathFileName, m_env.programFolder);
        call(hooks.activateMailPage, m_controls.mailFolder);
        m_controls.sendMailVisible = true;
        break;
    }
    }
    emit controlsChanged();
    emit pageChanged(page);
}

QString TMainFrmLogic::MailPageFolder(bool stickChosen, const QString& stickRoot, const QString& documentsFolder,
                                      const QString& programFolder)
{
    // The order is: the stick's MailFolderOnStick folder; then the ProgramName folder under
    // documents if it exists; then MailFolderOnStick beside the program if it exists; then the
    // program folder itself.
    if (stickChosen)
        return QDir(stickRoot).filePath(texts::MailFolderOnStick);
    const QString docsFolder = QDir(documentsFolder).filePath(texts::ProgramName);
    if (!documentsFolder.isEmpty() && QFileInfo(docsFolder).isDir())
        return docsFolder;
    const QString programData = QDir(programFolder).filePath(texts::MailFolderOnStick);
    if (QFileInfo(programData).isDir())
        return programData;
    return programFolder;
}

bool TMainFrmLogic::confirmClose()
{
    // A question asked at every exit trains the No that loses work the day it matters.
    setupChanges.check();
    // An unchanged setup closes without a question.
    if (!setupChanges.isModified())
        return true;
    // CloseAfterWorkClick already asked at this generation; an edit since then changes the
    // generation, so the question is asked again.
    if (m_closeConfirmed && m_confirmedGeneration == setupChanges.generation())
        return true;
    const MsgButton answer = m_dialogs.message(MsgKind::Confirmation, texts::SaveBeforeExit, Yes | No | Cancel, Cancel);
    // NoButton (the dialog closed without a choice) keeps the window open like Cancel; No closes
    // without saving.
    if (answer == Cancel || answer == NoButton)
        return false;
    if (answer == Yes) {
        QString savedFile;
        // Without a save hook the answer counts as cancelled, and the window stays open.
        const SaveOutcome outcome = hooks.save ? hooks.save(savedFile) : SaveOutcome::Cancelled;
        if (outcome != SaveOutcome::Saved)
            return false;
        const QFileInfo file(savedFile);
        m_dialogs.inform(QStringLiteral("Crane Data File \n\r") + file.fileName() +
                         QStringLiteral("  \n\rNow Saved Into Directory\n\r") +
                         QDir::toNativeSeparators(file.absolutePath() + QLatin1Char('/')));
    }
    return true;
}

void TMainFrmLogic::closeGivenUp()
{
    // Gives up the waiting close and puts back the status panel 3 text shown before the closing
    // text, if that text is still the one shown.
    m_closeConfirmed = false;
    if (m_closingShown) {
        m_closingShown = false;
        setStatusPanel3(m_statusBeforeClosing);
    }
}

bool TMainFrmLogic::FormClose()
{
    if (!confirmClose()) {
        closeGivenUp();
        return false;
    }
    // Release runs only after the close is confirmed.
    call(hooks.release);
    return true;
}

bool TMainFrmLogic::CloseAfterWorkClick()
{
    // A second click while the close waits for the work returns true without showing the dialog
    // again.
    if (m_closeConfirmed)
        return true; // asked already; the close waits for the work
    if (!confirmClose()) {
        closeGivenUp();
        return false;
    }
    m_closeConfirmed = true;
    m_confirmedGeneration = setupChanges.generation();
    return true;
}

void TMainFrmLogic::setClosingStatus(const QString& text)
{
    // Only the first closing text saves the earlier status, so later closing texts do not
    // overwrite what closeGivenUp will restore.
    if (!m_closingShown)
        m_statusBeforeClosing = m_controls.statusPanel3;
    m_closingShown = true;
    m_controls.statusPanel3 = text;
    emit controlsChanged();
}

void TMainFrmLogic::StatusPanelClick()
{
    if (!m_controls.statusPanel3.isEmpty())
        m_dialogs.inform(m_controls.statusPanel3);
}

void TMainFrmLogic::DebugLoggingClick()
{
    DebugLog = !DebugLog;
    m_controls.debugLogChecked = DebugLog;
    // The update log is switched on or off to match, with the log file name passed along.
    call(hooks.switchUpdateLog, DebugLog, texts::UpdateLogFile);
    emit controlsChanged();
}

void TMainFrmLogic::setStatusPanel3(const QString& text)
{
    m_closingShown = false; // newer news than a closing text: nothing to take back
    m_controls.statusPanel3 = text;
    emit controlsChanged();
}

void TMainFrmLogic::setAlwaysCheckChecked(bool checked)
{
    m_controls.alwaysCheckChecked = checked;
    emit controlsChanged();
}

} // namespace kfm
