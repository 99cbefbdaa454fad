/*
 * Keeps the stick list, the chosen stick and the write button in step with the lister, and runs
 * the delay sequence that reads a new stick's file system. An arrival sets WaitReadFAT. The
 * one-second timer moves that to ReadFAT, then reads the chosen stick's file system and sets the
 * caption, then waits in ReadDrv until the chosen stick reports a size, and stops on the next tick
 * in ClrIdle. Each rebuild goes through relist, which keeps the choice only while its root is
 * still listed.
 */
#include "usb/StickState.h"

#include "usb/StickQueries.h"
#include "usb/UsbTexts.h"

#include <QDir>

namespace kfm {

namespace {

// The write button names the two FAT kinds; any other file system gets `otherwise`.
QString WriteCaptionFor(const QString& fileSystem, const QString& otherwise)
{
    // Exact matches only: "FAT12", "exFAT" and anything else get `otherwise`.
    if (fileSystem == UsbTexts::Fat32)
        return UsbTexts::WriteCaptionFat32;
    if (fileSystem == UsbTexts::Fat16)
        return UsbTexts::WriteCaptionFat16;
    return otherwise;
}

// Points into `sticks`, so it is good only while that list lives; callers keep a local copy for
// that.
const StickInfo* findStick(const StickList& sticks, const QString& root)
{
    for (const StickInfo& stick : sticks) {
        if (stick.root == root)
            return &stick;
    }
    return nullptr;
}

} // namespace

StickState::StickState(std::unique_ptr<StickLister> lister, QObject* parent)
    : QObject(parent), m_lister(std::move(lister)), m_caption(UsbTexts::WriteCaptionPlain)
{
    m_delayTimer.setObjectName(QStringLiteral("USBDelayTimer"));
    m_delayTimer.setInterval(DelayIntervalMs);
    connect(&m_delayTimer, &QTimer::timeout, this, &StickState::USBDelayTimerTimer);
    connect(m_lister.get(), &StickLister::arrival, this, &StickState::USBStickInserted);
    connect(m_lister.get(), &StickLister::removal, this, &StickState::USBStickRemoved);
    // The list is filled before the timer starts; the phase is ClrIdle, so the first tick stops
    // the timer.
    RefreshUSBStickList();
    m_delayTimer.start();
}

StickState::~StickState() = default;

void StickState::setWriteEnabled(bool enabled)
{
    setWriteButton(m_caption, enabled);
}

void StickState::setWriteButton(const QString& caption, bool enabled)
{
    // No signal when nothing changed, so repeated refreshes do not repaint the button.
    if (caption == m_caption && enabled == m_enabled)
        return;
    m_caption = caption;
    m_enabled = enabled;
    emit writeButtonChanged(m_caption, m_enabled);
}

void StickState::startDelayTimer()
{
    // A running timer keeps its interval: a new arrival does not postpone the next tick.
    if (!m_delayTimer.isActive())
        m_delayTimer.start();
}

void StickState::RefreshUSBStickList()
{
    relist(m_caption);
}

void StickState::relist(const QString& captionWithoutChoice)
{
    m_sticks = m_lister->sticks();
    m_ADriveList.clear();
    m_items.clear();
    for (const StickInfo& stick : std::as_const(m_sticks)) {
        m_ADriveList.append(stick.root);
        // A stick without a label is named by its root alone: "E:\ -" reads as if something were cut off.
        const QString root = QDir::toNativeSeparators(stick.root);
        m_items.append(stick.label.isEmpty() ? root : root + UsbTexts::ItemSeparator + stick.label);
    }
    // Any USB device coming or going re-lists (a mouse, a second stick): the technician's choice must
    // not go with it, only with the stick itself.
    const QString before = m_xUSBDrv;
    // indexOf gives -1 for a root that is gone: with "F:/" chosen and only "E:/" left, the choice
    // is cleared and choiceChanged follows.
    m_selected = m_xUSBDrv.isEmpty() ? -1 : int(m_ADriveList.indexOf(m_xUSBDrv));
    if (m_selected < 0)
        m_xUSBDrv.clear();
    // With a choice the current caption stays and the button is enabled; without one it takes the
    // caller's caption and is disabled.
    setWriteButton(m_selected >= 0 ? m_caption : captionWithoutChoice, m_selected >= 0);
    emit listChanged(m_items);
    if (m_xUSBDrv != before)
        emit choiceChanged();
}

void StickState::choose(const QString& root)
{
    const QString before = m_xUSBDrv;
    m_selected = root.isEmpty() ? -1 : int(m_ADriveList.indexOf(root));
    m_xUSBDrv = m_selected >= 0 ? root : QString();
    setWriteEnabled(m_selected >= 0);
    if (m_xUSBDrv != before)
        emit choiceChanged();
}

void StickState::USBStickInserted()
{
    // The timer keeps its interval if it runs, so the file system is read on the second tick after
    // an arrival, one to two seconds later.
    m_phase = tUSBDriveReadPhase::WaitReadFAT;
    startDelayTimer();
    m_USBAttached = true;
    RefreshUSBStickList();
}

void StickState::USBStickRemoved()
{
    // The mail page's selector leaves the stick before the list is rebuilt.
    emit driveSelectorChanged(QDir::rootPath());
    m_USBAttached = false;
    // The plain caption here, unlike an arrival's current one, returns the button to "Write To USB
    // Stick" once the choice is gone.
    relist(UsbTexts::WriteCaptionPlain);
}

void StickState::USBDelayTimerTimer()
{
    switch (m_phase) {
    case tUSBDriveReadPhase::ClrIdle:
        m_delayTimer.stop();
        break;
    case tUSBDriveReadPhase::WaitReadFAT:
        m_phase = tUSBDriveReadPhase::ReadFAT;
        break;
    case tUSBDriveReadPhase::ReadFAT: {
        USBReadFATType();
        // USBReadFATType leaves m_xUSBFat as it was when nothing is chosen, so the caption then
        // follows the last file system read; a non-FAT stick gets "Write To USB_Stick". The
        // enabled state is kept.
        setWriteButton(WriteCaptionFor(m_xUSBFat, UsbTexts::WriteCaptionOther), m_enabled);
        RefreshUSBStickList();
        m_phase = tUSBDriveReadPhase::ReadDrv;
        break;
    }
    case tUSBDriveReadPhase::ReadDrv:
        // Asks the lister afresh; the phase stays ReadDrv, ticking each second, while nothing is
        // chosen or the stick shows no size.
        if (!m_xUSBDrv.isEmpty()) {
            const StickList sticks = m_lister->sticks();
            const StickInfo* chosen = findStick(sticks, m_xUSBDrv);
            if (chosen && chosen->totalSize > 0)
                m_phase = tUSBDriveReadPhase::ClrIdle;
        }
        break;
    }
}

void StickState::USBStickRGClick(int index)
{
    // A click outside the list is ignored.
    if (index < 0 || index >= m_ADriveList.size())
        return;
    choose(m_ADriveList.at(index));
}

QString StickState::GetHardDiskPartitionType(const QString& root)
{
    // A fresh listing each call; an unlisted root gives an empty string.
    const StickList sticks = m_lister->sticks();
    const StickInfo* stick = findStick(sticks, root);
    return stick ? stick->fileSystem : QString();
}

void StickState::USBReadFATType()
{
    if (m_xUSBDrv.isEmpty())
        return;
    m_xUSBFat = GetHardDiskPartitionType(m_xUSBDrv);
    const QString caption = WriteCaptionFor(m_xUSBFat, m_caption);
    emit driveSelectorChanged(m_xUSBDrv);
    // A stick is chosen here, so the button is enabled whatever its state was.
    setWriteButton(caption, true);
}

void StickState::USBGetFirstStick()
{
    // The stick taken is shown chosen in the list, like one the technician clicked.
    const QString first = GetFirstDiskDrive(m_lister->sticks());
    // Relisting first lets choose() find a stick that arrived after the last rebuild; with no
    // stick holding media, `first` is empty and the choice is cleared.
    if (!first.isEmpty() && !m_ADriveList.contains(first))
        RefreshUSBStickList();
    choose(first);
}

} // namespace kfm
