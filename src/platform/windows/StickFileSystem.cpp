#include "firmware/StickFileSystem.h"

#include "platform/windows/NoCriticalErrorDialog.h"

#include <QDir>

#include <windows.h>

#include <algorithm>
#include <memory>

namespace kfm::stickfs {

namespace {

QString systemError(const char* what, const QString& path)
{
    const DWORD code = GetLastError();
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromLatin1(what), QDir::toNativeSeparators(path), qt_error_string(int(code)));
}

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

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

FILETIME fileTime(const QDateTime& time)
{
    // FILETIME counts 100 ns steps from 1601-01-01 UTC.
    constexpr qint64 EpochDifferenceMs = 11644473600000LL;
    const quint64 ticks = quint64(time.toMSecsSinceEpoch() + EpochDifferenceMs) * 10000;
    return {DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

} // namespace

QString writeNew(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    NoCriticalErrorDialog quiet;
    Handle file(
        CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return systemError("cannot create", path);
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 20));
        if (!WriteFile(file.get(), at, chunk, &written, nullptr) || written == 0)
            return systemError("cannot write", path);
        at += written;
        left -= written;
    }
    if (modified.isValid()) {
        const FILETIME time = fileTime(modified);
        if (!SetFileTime(file.get(), nullptr, &time, &time))
            return systemError("cannot set the time of", path);
    }
    if (!FlushFileBuffers(file.get()))
        return systemError("cannot flush", path);
    if (!CloseHandle(file.release()))
        return systemError("cannot close", path);
    return {};
}

QString replace(const QString& from, const QString& to)
{
    NoCriticalErrorDialog quiet;
    // Write-through: the call returns only once the rename has reached the stick.
    if (!MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return systemError("cannot rename to", to);
    return {};
}

QString readUncached(const QString& path, qsizetype limit, QByteArray& bytes)
{
    NoCriticalErrorDialog quiet;
    // Without buffering every read goes to the device; it must cover whole sectors into memory aligned
    // to them. 64 KiB is a whole number of sectors of any size Windows supports, and VirtualAlloc
    // aligns to pages.
    Handle file(CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return systemError("cannot reopen", path);
    constexpr DWORD Chunk = 64 * 1024;
    const auto release = [](void* memory) { VirtualFree(memory, 0, MEM_RELEASE); };
    const std::unique_ptr<void, decltype(release)> buffer(
        VirtualAlloc(nullptr, Chunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), release);
    if (!buffer)
        return systemError("cannot read back", path);
    bytes.clear();
    while (bytes.size() < limit) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer.get(), Chunk, &got, nullptr))
            return systemError("cannot read back", path);
        if (got == 0)
            break;
        bytes.append(static_cast<const char*>(buffer.get()), std::min<qsizetype>(got, limit - bytes.size()));
        if (got < Chunk)
            break;
    }
    return {};
}

QString flushFolder(const QString& folder)
{
    // Windows writes a folder's names with the folder itself; a flush of it is neither needed nor offered.
    Q_UNUSED(folder)
    return {};
}

void remove(const QString& path)
{
    NoCriticalErrorDialog quiet;
    DeleteFileW(native(path).c_str());
}

QString unreachable(const QString& path)
{
    NoCriticalErrorDialog quiet;
    // No access asked for: the open only follows the links to their end; a folder needs the flag.
    const Handle file(CreateFileW(native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() != INVALID_HANDLE_VALUE)
        return {};
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? QString() : qt_error_string(int(code));
}

std::optional<quint64> volumeOf(const QString& folder)
{
    NoCriticalErrorDialog quiet;
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(native(folder).c_str(), root, MAX_PATH))
        return std::nullopt;
    // A stick pulled out leaves its letter unanswered; another stick in its place has another serial.
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return std::nullopt;
    if (GetFileAttributesW(native(folder).c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return (quint64(root[0]) << 32) | serial;
}

} // namespace kfm::stickfs
