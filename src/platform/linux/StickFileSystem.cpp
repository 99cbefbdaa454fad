/*
 * Linux file operations that make what is written to the stick reach the device. They create a new
 * file with its contents and time, flush it and its folder, rename over a target, and read a file
 * back past the page cache so it can be compared. writeNew, flushFolder, replace and readUncached
 * return an empty string on success and otherwise a message of the form "what path: system error".
 * replace flushes the folder after its rename, and readUncached syncs and drops cached pages
 * before it reads.
 */
#include "firmware/StickFileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kfm::stickfs {

namespace {

QString systemError(const char* what, const QString& path)
{
    // Reads errno itself, so it must be called right after the failing call, before anything else
    // can change errno.
    return QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(what), path, qt_error_string(errno));
}

int openPath(const QString& path, int flags, mode_t mode = 0)
{
    int fd;
    // A call cut short by a signal (EINTR) is simply retried.
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked; the loop advances past what was taken and retries
        // after a signal.
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

QString writeNew(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    // O_EXCL makes creation fail when the path already exists, so an existing file is never
    // overwritten here.
    const int fd = openPath(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return systemError("cannot create", path);
    QString why;
    if (!writeAll(fd, bytes))
        why = systemError("cannot write", path);
    if (why.isEmpty() && modified.isValid()) {
        const qint64 ms = modified.toMSecsSinceEpoch();
        // Access and modification times are set alike; example: 1,500 ms gives 1 second and
        // 500,000,000 nanoseconds.
        const timespec times[2] = {{time_t(ms / 1000), long(ms % 1000) * 1000000},
                                   {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        if (::futimens(fd, times) != 0)
            why = systemError("cannot set the time of", path);
    }
    // Each later step runs only while no error is recorded, so the first failure is the one
    // reported, while close runs in every case.
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = systemError("cannot flush", path);
    if (::close(fd) != 0 && why.isEmpty())
        why = systemError("cannot close", path);
    return why;
}

QString flushFolder(const QString& folder)
{
    // File systems that cannot flush a folder say so.
    const int dir = openPath(folder, O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        // Those three errors count as success; any other fsync error is reported.
        const bool failed = ::fsync(dir) != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP;
        const QString why = failed ? systemError("cannot flush the folder", folder) : QString();
        ::close(dir);
        return why;
    }
    // A folder that cannot be opened yields no message.
    return {};
}

QString replace(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return systemError("cannot rename to", to);
    // The rename itself must reach the stick too.
    return flushFolder(QFileInfo(to).absolutePath());
}

QString readUncached(const QString& path, qsizetype limit, QByteArray& bytes)
{
    const int fd = openPath(path, O_RDONLY);
    if (fd < 0)
        return systemError("cannot reopen", path);
    // Drop the cached pages so that the comparison reads what the device holds.
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    // Sized to limit up front and then cut to what arrived, so a shorter file gives fewer bytes
    // and a longer one only its first limit bytes.
    bytes = QByteArray(limit, '\0');
    qsizetype got = 0;
    QString why;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = systemError("cannot read back", path);
            break;
        }
        // End of file ends the loop before limit is reached.
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return why;
}

// An unlink failure goes unreported.
void remove(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// Empty both when the path exists and when it is simply absent (ENOENT, ENOTDIR); only other stat
// errors, such as a denied permission, give the system's message.
QString unreachable(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return {};
    const int error = errno;
    return error == ENOENT || error == ENOTDIR ? QString() : qt_error_string(error);
}

// The device number of the folder's file system, so two folders on one volume give the same value;
// nothing when stat fails.
std::optional<quint64> volumeOf(const QString& folder)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    return static_cast<quint64>(info.st_dev);
}

} // namespace kfm::stickfs
