#pragma once

#include <QObject>
#include <QString>

namespace kfm {

class Clock;
class WebUpdateClient;
class tInfo;

enum tUpdateCheckState { usIdle, usDownloadUpdate, usWaitDownloadUpdate, usResult };

// The about box's state and its 500 ms timer tick: the start-up version check. The widget shows this
// state, runs the timer while timerRunning() and reports whether it is on the screen.
class TAboutBoxLogic final : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimerInterval = 500;
    static constexpr int ProgressStep = 5;

    TAboutBoxLogic(tInfo& info, const Clock& clock, WebUpdateClient& webUpdate, QObject* parent = nullptr);

    void FormCreate();
    void TimerTimer();

    tUpdateCheckState UpdateCheckState = usIdle;
    int CloseCountdown = 1;

    QString VersionLBL;
    QString DateLBL;
    QString UpdateLBL;
    bool progressVisible() const { return m_progressVisible; }
    int progress() const { return m_progress; }
    bool timerRunning() const { return m_timerRunning; }
    bool shown() const { return m_shown; }

    // The widget says when the box appears or goes (also when the user closes it).
    void setShown(bool shown);
    // A status event of the update run.
    void advanceProgress();
    void stopTimer();
    // Closes the box when it is on the screen.
    void close();

signals:
    void changed();
    void timerStopped();
    void closeRequested();
    void statusPanelText(const QString& text);

private:
    // While the box is shown the box's text, else the status bar's.
    void report(const QString& boxText, const QString& panelText);
    void log(const QString& line);
    void recentCheckTick();
    void stateMachineStep();

    tInfo& m_info;
    const Clock& m_clock;
    WebUpdateClient& m_webUpdate;
    bool m_progressVisible = false;
    int m_progress = 0;
    bool m_timerRunning = true; // the timer runs from the box's creation
    bool m_shown = false;
};

} // namespace kfm
