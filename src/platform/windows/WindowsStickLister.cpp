/*
 * Lists the drive letters that hold stick media and turns Windows' volume broadcasts into arrival
 * and removal signals. sticks() walks the logical drive mask, skips the system drive, other drive
 * types and empty slots, and keeps a fixed drive only when it is on USB or, if the listing asks,
 * formatted FAT. The event filter is installed only when watching, and it keeps its own state to
 * drop repeated broadcasts.
 */
#include "platform/windows/WindowsStickLister.h"

#include "platform/windows/NoCriticalErrorDialog.h"

#include <QCoreApplication>

#include <windows.h>

#include <cstddef>
#include <cwctype>
#include <dbt.h>
#include <winioctl.h>

namespace kfm {

namespace {

// Falls back to C when the Windows folder can't be read or needs more than MAX_PATH characters; a
// result above MAX_PATH is then the length required, not a path.
wchar_t systemDriveLetter()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT n = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return n > 0 && n <= MAX_PATH ? wchar_t(std::towupper(folder[0])) : L'C';
}

// USB disks and card readers that call themselves fixed are sticks too, as on Linux.
bool onUsbBus(wchar_t letter)
{
    const wchar_t device[] = {L'\\', L'\\', L'.', L'\\', letter, L':', L'\0'};
    const HANDLE volume =
        CreateFileW(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (volume == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    DWORD got = 0;
    const bool answered = DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &descriptor,
                                          sizeof descriptor, &got, nullptr);
    CloseHandle(volume);
    // The descriptor is read only as far as its fixed part, so the bus type counts only if the
    // answer reached that field; otherwise the drive is taken as not on USB.
    return answered && got >= offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof descriptor.BusType &&
           descriptor.BusType == BusTypeUsb;
}

// The volume's total clusters, or nothing when the root doesn't answer; this feeds the split
// between FAT12 and FAT16.
std::optional<quint64> clusterCount(const wchar_t* root)
{
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return std::nullopt;
    return clusters;
}

} // namespace

QString WindowsFileSystemName(const QString& reported, std::optional<quint64> clusterCount)
{
    if (reported.compare(QLatin1String("FAT"), Qt::CaseInsensitive) != 0)
        return reported;
    // For example, 2000 clusters gives FAT12, while 4085 clusters or an unknown count gives FAT16;
    // any other name, such as FAT32, is returned unchanged above.
    if (clusterCount && *clusterCount < 4085)
        return QStringLiteral("FAT12");
    return QStringLiteral("FAT16");
}

WindowsStickLister::WindowsStickLister(Watch watch, StickListing listing, QObject* parent)
    : StickLister(parent), m_listing(listing)
{
    // m_watching records that the filter was installed, so the destructor removes only a filter
    // that this object added.
    if (watch == Watch::System && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_watching = true;
    }
}

WindowsStickLister::~WindowsStickLister()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

StickList WindowsStickLister::sticks()
{
    NoCriticalErrorDialog quiet;
    StickList list;
    const DWORD drives = GetLogicalDrives();
    const wchar_t system = systemDriveLetter();
    // Bit 0 of the mask is A and bit 25 is Z.
    for (int bit = 0; bit < 26; ++bit) {
        const wchar_t letter = wchar_t(L'A' + bit);
        if (!(drives & (1u << bit)) || letter == system)
            continue;
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        const UINT type = GetDriveTypeW(root);
        if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
            continue;
        wchar_t label[MAX_PATH + 1] = {};
        wchar_t fileSystem[MAX_PATH + 1] = {};
        // An empty card slot answers nothing: no media, no stick.
        if (!GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1))
            continue;
        const QString fsName = WindowsFileSystemName(QString::fromWCharArray(fileSystem), clusterCount(root));
        // A fixed drive stays only when it is on USB, or when all FAT volumes are wanted and its
        // name begins with FAT.
        if (type == DRIVE_FIXED && !onUsbBus(letter) &&
            !(m_listing.listAllFatVolumes && fsName.startsWith(QLatin1String("FAT"))))
            continue;
        StickInfo info;
        info.root = QString(QChar(letter)) + QStringLiteral(":/");
        info.label = QString::fromWCharArray(label);
        info.fileSystem = fsName;
        ULARGE_INTEGER total{};
        // The total size keeps its default when the query fails.
        if (GetDiskFreeSpaceExW(root, nullptr, &total, nullptr))
            info.totalSize = qint64(total.QuadPart);
        list.append(info);
    }
    return list;
}

bool WindowsStickLister::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_DEVICECHANGE ||
        (msg->wParam != DBT_DEVICEARRIVAL && msg->wParam != DBT_DEVICEREMOVECOMPLETE))
        return false;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg->lParam);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return false;
    const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header);
    // The kind goes in the high half and the letter mask in the low half: an arrival of E: (mask
    // 0x10) seen again by a second window within a second has the same key and is dropped.
    const quint64 event = (quint64(msg->wParam) << 32) | volume->dbcv_unitmask;
    if (event == m_lastEvent && m_sinceLastEvent.isValid() && m_sinceLastEvent.elapsed() < 1000)
        return false;
    m_lastEvent = event;
    m_sinceLastEvent.start();
    if (msg->wParam == DBT_DEVICEARRIVAL)
        emit arrival();
    else
        emit removal();
    return false; // the other windows and Qt see the broadcast too
}

} // namespace kfm
