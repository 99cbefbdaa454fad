/*
 * Carries out the menu's update commands and answers the web-update client's signals. A manual
 * check starts a run directly, and the always-check command flips the stored setting. Each status
 * event of a run moves the about box's progress bar on. The end of a run closes the box if it is
 * on the screen, stores the time of the check unless the run failed, and puts the outcome in the
 * status panel.
 */
#include "UpdateCheckCommands.h"

#include "LastVersionCheck.h"
#include "TAboutBoxLogic.h"
#include "UpdateTexts.h"
#include "WebUpdateClient.h"
#include "shell/Clock.h"
#include "shell/HandlerAbort.h"
#include "shell/tInfo.h"

namespace kfm {

UpdateCheckCommands::UpdateCheckCommands(tInfo& info, const Clock& clock, WebUpdateClient& webUpdate,
                                         TAboutBoxLogic& aboutBox, QObject* parent)
    : QObject(parent), m_info(info), m_clock(clock), m_webUpdate(webUpdate), m_aboutBox(aboutBox)
{
    // Connected once here, so these handlers answer runs started by the about box's timer as well
    // as runs started from the menu.
    connect(&webUpdate, &WebUpdateClient::Status, this, &UpdateCheckCommands::WebUpdate1Status);
    connect(&webUpdate, &WebUpdateClient::ThreadUpdateDone, this, &UpdateCheckCommands::WebUpdate1ThreadUpdateDone);
}

void UpdateCheckCommands::setAlwaysCheckChecked(bool checked)
{
    m_alwaysCheckChecked = checked;
    emit alwaysCheckChanged(checked);
}

void UpdateCheckCommands::CheckVersionClick()
{
    emit statusPanelText(texts::CheckingForUpdates);
    // The panel already reads that a check is under way; on failure HandlerAbort carries
    // ThreadWebUpdateError out of the handler.
    if (!m_webUpdate.DoThreadUpdate())
        throw HandlerAbort(texts::ThreadWebUpdateError.toStdString());
}

void UpdateCheckCommands::AlwaysCheckVersiononStartupClick()
{
    setAlwaysCheckChecked(!m_alwaysCheckChecked);
    if (m_alwaysCheckChecked) {
        m_info.SetVariable(ivWEBUPDATEALWAYS, true);
    } else {
        m_webUpdate.logging = false; // for this run; the stored "Log WebUpdate" stays as it is
        m_info.SetVariable(ivWEBUPDATEALWAYS, false);
    }
}

void UpdateCheckCommands::WebUpdate1Status(const QString&)
{
    m_aboutBox.advanceProgress();
}

void UpdateCheckCommands::WebUpdate1ThreadUpdateDone()
{
    if (m_aboutBox.shown()) {
        m_aboutBox.stopTimer();
        m_aboutBox.close();
    }
    const UpdateRunResult& result = m_webUpdate.lastResult();
    // A run that failed has not checked anything: as with no connection, the next start tries again.
    if (result.outcome != UpdateOutcome::Failed)
        m_info.SetVariable(ivLASTVERSIONCHECK, LastVersionCheck::Text(m_clock.now()));
    emit statusPanelText(QString());
    switch (result.outcome) {
    case UpdateOutcome::NoNewerVersion:
        emit statusPanelText(texts::NoNewVersionFound);
        break;
    case UpdateOutcome::Available:
        emit statusPanelText(texts::VersionAvailable(result.version));
        break;
    case UpdateOutcome::Installed:
        emit statusPanelText(texts::VersionInstalled(result.version));
        break;
    case UpdateOutcome::Failed:
        emit statusPanelText(texts::UpdateFailed(result.message));
        break;
    }
}

} // namespace kfm
