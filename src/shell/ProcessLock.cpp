#include "ProcessLock.h"

#include "FileWrite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kfm {

namespace {

constexpr qsizetype MaxHolderBytes = 512;

QByteArray HolderText()
{
#ifdef Q_OS_WIN
    // Windows names a machine by its NetBIOS name; the host name may be another.
    const QString host = qEnvironmentVariable("COMPUTERNAME", QSysInfo::machineHostName());
#else
    const QString host = QSysInfo::machineHostName();
#endif
    return QStringLiteral("process %1 on host %2 since %3\n")
        .arg(QCoreApplication::applicationPid())
        .arg(host, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .toUtf8();
}

// Only printable text of a reasonable length: the file may hold anything a crash left.
QString Printable(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes.left(MaxHolderBytes)).trimmed();
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return text;
}

} // namespace

ProcessLock::ProcessLock(QString fileName) : m_fileName(std::move(fileName)) {}

ProcessLock::~ProcessLock()
{
    unlock();
}

#ifdef Q_OS_WIN

namespace {
// The lock covers one byte far beyond the end of the file, so that the holder's words stay readable
// through other handles (Windows keeps a locked range from every other handle's reads).
OVERLAPPED LockedRange()
{
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    return at;
}
} // namespace

ProcessLock::State ProcessLock::take(bool exclusive)
{
    if (m_handle)
        return State::Held;
    m_error.clear();
    m_holder.clear();
    const std::wstring name = m_fileName.toStdWString();
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = qt_error_string(int(GetLastError()));
        return State::Failed;
    }
    OVERLAPPED at = LockedRange();
    const DWORD mode = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(handle, mode, 0, 1, 0, &at)) {
        const DWORD code = GetLastError();
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
            QByteArray bytes(MaxHolderBytes, '\0');
            DWORD got = 0;
            if (ReadFile(handle, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got > 0)
                m_holder = Printable(bytes.left(got));
        } else {
            m_error = qt_error_string(int(code));
        }
        CloseHandle(handle);
        return m_error.isEmpty() ? State::Taken : State::Failed;
    }
    // Best effort: the lock holds without these words.
    if (exclusive) {
        const QByteArray text = HolderText();
        DWORD written = 0;
        SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
        if (WriteFile(handle, text.constData(), DWORD(text.size()), &written, nullptr))
            SetEndOfFile(handle);
    }
    m_exclusive = exclusive;
    m_handle = handle;
    return State::Held;
}

void ProcessLock::unlock()
{
    if (!m_handle)
        return;
    // Emptied first, so that no later reader takes the old words for a holder.
    if (m_exclusive) {
        SetFilePointer(m_handle, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(m_handle);
    }
    OVERLAPPED at = LockedRange();
    UnlockFileEx(m_handle, 0, 1, 0, &at);
    CloseHandle(m_handle);
    m_handle = nullptr;
}

#else

ProcessLock::State ProcessLock::take(bool exclusive)
{
    if (m_fd >= 0)
        return State::Held;
    m_error.clear();
    m_holder.clear();
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        m_error = SystemReason(errno);
        return State::Failed;
    }
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EWOULDBLOCK) {
            QByteArray bytes(MaxHolderBytes, '\0');
            const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
            m_holder = got > 0 ? Printable(bytes.left(got)) : QString();
        }
        ::close(fd);
        if (code == EWOULDBLOCK)
            return State::Taken;
        m_error = SystemReason(code);
        return State::Failed;
    }
    // Best effort: the lock holds without these words.
    const QByteArray text = HolderText();
    if (exclusive && ::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), text.size(), 0);
    }
    m_exclusive = exclusive;
    m_fd = fd;
    return State::Held;
}

void ProcessLock::unlock()
{
    if (m_fd < 0)
        return;
    // Emptied first, so that no later reader takes the old words for a holder.
    if (m_exclusive) {
        [[maybe_unused]] const int emptied = ::ftruncate(m_fd, 0);
    }
    ::close(m_fd); // releases the lock
    m_fd = -1;
}

#endif

} // namespace kfm
