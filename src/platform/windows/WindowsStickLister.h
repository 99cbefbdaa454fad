#pragma once

#include "usb/StickLister.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>

#include <memory>
#include <optional>

namespace kfm {

// The caption Windows' volume information gives a stick's file system, as the program shows it:
// Windows calls FAT12 and FAT16 alike "FAT", which the cluster count tells apart (Microsoft's rule).
QString WindowsFileSystemName(const QString& reported, std::optional<quint64> clusterCount);

// Removable drives by letter: every root whose drive type is removable, or that sits on a USB bus, and
// with `listAllFatVolumes` every FAT volume; never the drive Windows runs from, nor a drive without
// media. Hot-plug comes from the volume arrival and removal broadcasts (WM_DEVICECHANGE) that every
// top-level window of the program receives, seen through a native event filter.
class WindowsStickLister final : public StickLister, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    enum class Watch { None, System };

    explicit WindowsStickLister(Watch watch = Watch::None, StickListing listing = {}, QObject* parent = nullptr);
    ~WindowsStickLister() override;

    StickList sticks() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    StickListing m_listing;
    bool m_watching = false;
    // One broadcast reaches each top-level window in turn; it is reported once.
    quint64 m_lastEvent = 0;
    QElapsedTimer m_sinceLastEvent;
};

} // namespace kfm
