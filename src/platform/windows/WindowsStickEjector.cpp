#include "platform/windows/WindowsStickEjector.h"

#include "platform/windows/NoCriticalErrorDialog.h"
#include "usb/EjectTexts.h"
#include "usb/EjectVeto.h"

#include <QDir>
#include <QScopeGuard>

#include <windows.h>

#include <cfgmgr32.h>
#include <cstddef>
#include <memory>
#include <optional>
#include <setupapi.h>
#include <vector>
#include <winioctl.h>

namespace kfm {

namespace T = EjectTexts;

namespace {

// GUID_DEVINTERFACE_DISK, spelled out: <winioctl.h> only declares it unless <initguid.h> comes first.
constexpr GUID DiskInterface = {0x53f56307, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};

struct HandleCloser
{
    using pointer = HANDLE;
    void operator()(HANDLE handle) const
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// No access asked: the device numbers and the bus are answered to any user.
Handle openDevice(const wchar_t* path)
{
    return Handle(CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

std::optional<STORAGE_DEVICE_NUMBER> deviceNumber(HANDLE device)
{
    STORAGE_DEVICE_NUMBER number{};
    DWORD got = 0;
    if (!DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &got, nullptr))
        return std::nullopt;
    return number;
}

// USB disks that call themselves fixed are sticks too, as the lister counts them.
bool onUsbBus(HANDLE volume)
{
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    DWORD got = 0;
    const bool answered = DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &descriptor,
                                          sizeof descriptor, &got, nullptr);
    return answered && got >= offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof descriptor.BusType &&
           descriptor.BusType == BusTypeUsb;
}

// The present disk with the volume's device number.
std::optional<DEVINST> diskOf(const STORAGE_DEVICE_NUMBER& volume)
{
    const HDEVINFO disks =
        SetupDiGetClassDevsW(&DiskInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (disks == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto release = qScopeGuard([disks] { SetupDiDestroyDeviceInfoList(disks); });
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof entry;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(disks, nullptr, &DiskInterface, index, &entry); ++index) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(disks, &entry, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD)); // DWORD-aligned, as the struct is
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        if (!SetupDiGetDeviceInterfaceDetailW(disks, &entry, detail, size, nullptr, &info))
            continue;
        const Handle disk = openDevice(detail->DevicePath);
        if (disk.get() == INVALID_HANDLE_VALUE)
            continue;
        const auto number = deviceNumber(disk.get());
        if (number && number->DeviceType == volume.DeviceType && number->DeviceNumber == volume.DeviceNumber)
            return info.DevInst;
    }
    return std::nullopt;
}

EjectResult failed(QString message)
{
    return {EjectResult::Outcome::Failed, std::move(message)};
}

EjectResult notEjectable(QString message)
{
    return {EjectResult::Outcome::NotEjectable, std::move(message)};
}

} // namespace

EjectResult WindowsStickEjector::eject(const QString& root)
{
    NoCriticalErrorDialog quiet;
    // A drive root as the lister gives it ("E:/"); a folder is no drive of its own.
    const QString path = QDir::toNativeSeparators(root);
    if (path.size() < 2 || path.size() > 3 || !path.at(0).isLetter() || path.at(1) != QLatin1Char(':') ||
        (path.size() == 3 && path.at(2) != QLatin1Char('\\')))
        return notEjectable(T::NotMounted(root));
    const wchar_t letter = wchar_t(path.at(0).toUpper().unicode());
    const wchar_t drive[] = {letter, L':', L'\\', L'\0'};
    const UINT type = GetDriveTypeW(drive);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR)
        return notEjectable(T::NotMounted(root));
    if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
        return notEjectable(T::NotRemovable(root));

    std::optional<STORAGE_DEVICE_NUMBER> number;
    {
        // Closed again before the eject: an open handle on the volume would veto it.
        const wchar_t volumePath[] = {L'\\', L'\\', L'.', L'\\', letter, L':', L'\0'};
        const Handle volume = openDevice(volumePath);
        if (volume.get() == INVALID_HANDLE_VALUE)
            return failed(T::NoDevice(root, qt_error_string(int(GetLastError()))));
        if (type == DRIVE_FIXED && !onUsbBus(volume.get()))
            return notEjectable(T::FixedDisk(root));
        number = deviceNumber(volume.get());
        if (!number)
            return failed(T::NoDevice(root, qt_error_string(int(GetLastError()))));
    }
    const std::optional<DEVINST> disk = diskOf(*number);
    if (!disk)
        return failed(T::NoDevice(root, qt_error_string(int(ERROR_FILE_NOT_FOUND))));
    // The disk's parent is the USB device (or card reader) that "Safely Remove Hardware" ejects.
    DEVINST device = *disk;
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, *disk, 0) == CR_SUCCESS)
        device = parent;

    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    wchar_t vetoName[MAX_PATH] = {};
    CONFIGRET result = CR_SUCCESS;
    // A program that has only just closed its last file can veto for a moment; Windows' own tray
    // command tries again as well.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            Sleep(500);
        veto = PNP_VetoTypeUnknown;
        vetoName[0] = L'\0';
        // A veto name buffer also keeps Windows from showing its own balloon about the veto.
        result = CM_Request_Device_EjectW(device, &veto, vetoName, MAX_PATH, 0);
        if (result == CR_SUCCESS && veto == PNP_VetoTypeUnknown)
            return {EjectResult::Outcome::Ejected, T::SafeToRemove};
        if (result != CR_SUCCESS && result != CR_REMOVE_VETOED)
            break;
    }
    if (result == CR_SUCCESS || result == CR_REMOVE_VETOED)
        return failed(T::Vetoed(EjectVetoReason(int(veto), QString::fromWCharArray(vetoName))));
    return failed(T::EjectError(unsigned(result)));
}

} // namespace kfm
