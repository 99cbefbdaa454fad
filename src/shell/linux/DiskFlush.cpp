#include "shell/DiskFlush.h"

#include "shell/FileWrite.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace kfm {

Expected<> SyncToDevice(QFileDevice& file)
{
    const int fd = file.handle();
    if (fd < 0)
        return {};
    if (::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file that cannot be synced, such as a pipe
        return Unexpected(SystemReason(errno));
    return {};
}

Expected<void, int> FlushHandle(int handle)
{
    if (::fsync(handle) != 0)
        return Unexpected(errno);
    return {};
}

Expected<> FlushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Unexpected(SystemReason(errno));
    // EINVAL: a file system that cannot flush a folder.
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    if (result != 0)
        return Unexpected(SystemReason(result));
    return {};
}

// Since Linux 5.8 syncfs() reports the write errors of its file system since the descriptor it is given
// was opened; before, it said nothing, and only each file's own flush could tell.
bool FileSystemFlushReportsErrors()
{
    static const bool reports = [] {
        utsname system{};
        int major = 0;
        int minor = 0;
        return uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
               (major > 5 || (major == 5 && minor >= 8));
    }();
    return reports;
}

quint64 FileSystemOf(const QFileDevice& file)
{
    struct stat status = {};
    return file.handle() >= 0 && ::fstat(file.handle(), &status) == 0 ? quint64(status.st_dev) : UnknownFileSystem;
}

Expected<> FlushFileSystem(QFileDevice& file)
{
    if (::syncfs(file.handle()) != 0)
        return Unexpected(SystemReason(errno));
    return {};
}

void WriteBehind(QFileDevice& file, qint64 offset, qint64 length)
{
    if (const int fd = file.handle(); fd >= 0)
        ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

void WriteBehind(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

} // namespace kfm
