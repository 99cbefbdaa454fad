#pragma once

#include <QObject>
#include <QString>

namespace kfm {

class Clock;
class TAboutBoxLogic;
class WebUpdateClient;
class tInfo;

// The main window's update handlers: the status bar menu's "Check for Updates" and "Always Check on
// Startup", and the update client's status and run-finished events, which report in the about box
// while it is shown and in status panel 3 after.
class UpdateCheckCommands final : public QObject
{
    Q_OBJECT

public:
    UpdateCheckCommands(tInfo& info, const Clock& clock, WebUpdateClient& webUpdate, TAboutBoxLogic& aboutBox,
                        QObject* parent = nullptr);

    void CheckVersionClick();
    void AlwaysCheckVersiononStartupClick();
    void WebUpdate1Status(const QString& text);
    void WebUpdate1ThreadUpdateDone();

    // The check mark of "Always Check on Startup"; the program entry sets it from the setting.
    bool alwaysCheckChecked() const { return m_alwaysCheckChecked; }
    void setAlwaysCheckChecked(bool checked);

signals:
    void statusPanelText(const QString& text);
    void alwaysCheckChanged(bool checked);

private:
    tInfo& m_info;
    const Clock& m_clock;
    WebUpdateClient& m_webUpdate;
    TAboutBoxLogic& m_aboutBox;
    bool m_alwaysCheckChecked = false;
};

} // namespace kfm
