/*
 * Drives the about box shown at start-up. Each 500 ms tick does one of two things. If updates were
 * already checked today, it shows that and counts down to closing. Otherwise it takes one step of
 * the update check: a connection test, then the web-update run, or a closing countdown after a
 * failed connection. The widget follows the changed, timerStopped and closeRequested signals;
 * while the box is hidden, text goes to the status bar's panel instead.
 */
#include "TAboutBoxLogic.h"

#include "LastVersionCheck.h"
#include "UpdateTexts.h"
#include "WebUpdateClient.h"
#include "shell/BuildInfo.h"
#include "shell/Clock.h"
#include "shell/HandlerAbort.h"
#include "shell/tInfo.h"

namespace kfm {

TAboutBoxLogic::TAboutBoxLogic(tInfo& info, const Clock& clock, WebUpdateClient& webUpdate, QObject* parent)
    : QObject(parent), m_info(info), m_clock(clock), m_webUpdate(webUpdate)
{}

void TAboutBoxLogic::FormCreate()
{
    // With 1 the recent-check notice stays for two ticks: the first tick lowers it to 0 and the
    // second closes the box.
    CloseCountdown = 1;
    UpdateCheckState = usIdle;
    UpdateLBL.clear();
    VersionLBL = texts::VersionLabelPrefix + QString::fromLatin1(FileVersion);
    DateLBL = QString::fromLatin1(BuildComments);
    emit changed();
}

void TAboutBoxLogic::setShown(bool shown)
{
    m_shown = shown;
}

void TAboutBoxLogic::advanceProgress()
{
    // Twenty status events of 5 each fill the bar; any later ones leave it at 100.
    m_progress = std::min(100, m_progress + ProgressStep);
    emit changed();
}

void TAboutBoxLogic::stopTimer()
{
    // Emits timerStopped only once: nothing in this class sets the flag back to true.
    if (!m_timerRunning)
        return;
    m_timerRunning = false;
    emit timerStopped();
}

void TAboutBoxLogic::close()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit closeRequested();
}

void TAboutBoxLogic::report(const QString& boxText, const QString& panelText)
{
    if (m_shown) {
        UpdateLBL = boxText;
        emit changed();
    } else {
        emit statusPanelText(panelText);
    }
}

void TAboutBoxLogic::log(const QString& line)
{
    if (m_webUpdate.logging)
        m_webUpdate.AddToLog(line);
}

void TAboutBoxLogic::TimerTimer()
{
    // Both settings are read again on every tick, so a check stored meanwhile, or a change to the
    // always-check option, takes effect at the next tick.
    const QString lastCheck = m_info.ReturnVariable(ivLASTVERSIONCHECK).toString();
    const bool alwaysCheck = m_info.ReturnVariable(ivWEBUPDATEALWAYS).toBool();
    if (LastVersionCheck::CheckedRecently(lastCheck, alwaysCheck, m_clock.now().date()))
        recentCheckTick();
    else
        stateMachineStep();
}

void TAboutBoxLogic::recentCheckTick()
{
    if (m_shown) {
        UpdateLBL = texts::UpdatesCheckedRecently;
        emit changed();
    }
    if (CloseCountdown < 1) {
        stopTimer();
        UpdateCheckState = usIdle;
        if (m_shown)
            close();
        else
            emit statusPanelText(QString());
        return;
    }
    --CloseCountdown;
}

void TAboutBoxLogic::stateMachineStep()
{
    switch (UpdateCheckState) {
    case usIdle:
        report(texts::CheckingPleaseWait, texts::CheckingForUpdates);
        // The connection test runs on the client's worker while this tick returns; the next tick
        // reads its answer.
        m_webUpdate.probeConnection();
        UpdateCheckState = usDownloadUpdate;
        break;
    case usDownloadUpdate:
        if (!m_webUpdate.connectionKnown()) {
            m_webUpdate.probeConnection(); // a host that takes its time: ask again at the next tick
            break;
        }
        if (!m_webUpdate.Connected()) {
            // The box keeps its short notice; panel 3 says why, also after the box has closed.
            if (m_shown) {
                UpdateLBL = texts::NoWebConnectionBox;
                emit changed();
            }
            emit statusPanelText(texts::NoWebConnectionBecause(m_webUpdate.connectionError()));
            // From 3 the result state lets three ticks lower the count to 0 and closes on the
            // fourth, about two seconds after the failure.
            CloseCountdown = 3;
            UpdateCheckState = usResult;
            break;
        }
        // The progress bar starts empty; each Status event of the run then moves it on through
        // advanceProgress.
        m_progressVisible = true;
        m_progress = 0;
        emit changed();
        log(texts::LogStartingThreadUpdate);
        if (!m_webUpdate.DoThreadUpdate())
            throw HandlerAbort(texts::ThreadWebUpdateError.toStdString()); // the next tick tries again
        log(texts::LogWaitDownloadConfirmation);
        UpdateCheckState = usWaitDownloadUpdate;
        break;
    case usWaitDownloadUpdate:
        break; // the run-finished event ends the wait
    case usResult:
        if (CloseCountdown < 1) {
            stopTimer();
            log(texts::LogEndUpdate);
            close(); // the reason in panel 3 stays until the next status
            UpdateCheckState = usIdle;
        } else {
            --CloseCountdown;
        }
        break;
    }
}

} // namespace kfm
