#pragma once

#include "usb/StickLister.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace kfm {

enum class tUSBDriveReadPhase { ClrIdle, WaitReadFAT, ReadFAT, ReadDrv };

// The main window's stick state: the "USB Stick" list, the chosen stick, its file system, and the
// delay sequence that reads the file system only once the system has had time to mount a new stick.
// The window shows what the signals say and forwards its clicks; the logic is all here.
class StickState final : public QObject
{
    Q_OBJECT

public:
    static constexpr int DelayIntervalMs = 1000;

    // Takes the lister over, listens to its arrival and removal, and fills the list once. The delay
    // timer runs from the start in ClrIdle, so its first tick stops it.
    explicit StickState(std::unique_ptr<StickLister> lister, QObject* parent = nullptr);
    ~StickState() override;

    // State read by the write commands, the file-open command and the mail page.
    const QString& xUSBDrv() const { return m_xUSBDrv; } // root of the chosen stick, empty = none
    const QString& xUSBFat() const { return m_xUSBFat; }
    bool USBAttached() const { return m_USBAttached; }
    tUSBDriveReadPhase USBDriveReadPhase() const { return m_phase; }
    const QStringList& ADriveList() const { return m_ADriveList; }

    // The radio group USBStickRG: item texts ("root - label") and the selected index (-1 = none). The
    // selected item is the chosen stick, xUSBDrv(): chosen by the user, or by USBGetFirstStick().
    const QStringList& items() const { return m_items; }
    int selectedIndex() const { return m_selected; }

    // The button USBWriteGB.
    const QString& writeCaption() const { return m_caption; }
    bool writeEnabled() const { return m_enabled; }
    void setWriteEnabled(bool enabled);

    bool delayTimerActive() const { return m_delayTimer.isActive(); }

    // Handlers.
    void USBStickInserted();
    void USBStickRemoved();
    void USBDelayTimerTimer();
    void USBStickRGClick(int index);
    void USBReadFATType();
    void USBGetFirstStick();
    void RefreshUSBStickList();
    QString GetHardDiskPartitionType(const QString& root);

signals:
    // The list was rebuilt. The chosen stick stays chosen while it is listed.
    void listChanged(const QStringList& items);
    // Another stick, or none, is chosen now.
    void choiceChanged();
    void writeButtonChanged(const QString& caption, bool enabled);
    // Where the mail page's drive selector should point: the chosen stick, or the system's root
    // folder when a USB device went away.
    void driveSelectorChanged(const QString& root);

private:
    void setWriteButton(const QString& caption, bool enabled);
    // Makes `root` the chosen stick, or none when it is not listed; the write button follows.
    void choose(const QString& root);
    // Rebuilds the list; the chosen stick stays chosen while it is listed, and without one the write
    // button takes `captionWithoutChoice`.
    void relist(const QString& captionWithoutChoice);
    void startDelayTimer();

    std::unique_ptr<StickLister> m_lister;
    QTimer m_delayTimer;
    QString m_xUSBDrv;
    QString m_xUSBFat;
    bool m_USBAttached = false;
    tUSBDriveReadPhase m_phase = tUSBDriveReadPhase::ClrIdle;
    QStringList m_ADriveList;
    StickList m_sticks; // what the last rebuild saw, matching m_ADriveList
    QStringList m_items;
    int m_selected = -1;
    QString m_caption;
    bool m_enabled = false;
};

} // namespace kfm
