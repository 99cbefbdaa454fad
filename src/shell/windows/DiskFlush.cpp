/*
 * The Windows side of the disk flushes: only the per-handle flushes do work, through _commit;
 * folder flushes and write-behind do nothing, and no file system is identified.
 */
#include "shell/DiskFlush.h"

#include "shell/FileWrite.h"

#include <cerrno>
#include <io.h>

namespace kfm {

Expected<> SyncToDevice(QFileDevice& file)
{
    const int fd = file.handle();
    if (fd < 0)
        return {};
    // _commit writes the handle's buffered data to the disk; errno holds the reason when it fails.
    if (::_commit(fd) != 0)
        return Unexpected(SystemReason(errno));
    return {};
}

Expected<void, int> FlushHandle(int handle)
{
    if (::_commit(handle) != 0)
        return Unexpected(errno);
    return {};
}

Expected<> FlushFolder(const QString& folder)
{
    Q_UNUSED(folder)
    return {};
}

bool FileSystemFlushReportsErrors()
{
    return false;
}

quint64 FileSystemOf(const QFileDevice& file)
{
    Q_UNUSED(file)
    return UnknownFileSystem;
}

// Never asked for (FileSystemFlushReportsErrors() says no); should it be, it must not pass for done.
Expected<> FlushFileSystem(QFileDevice& file)
{
    Q_UNUSED(file)
    return Unexpected(SystemReason(ENOSYS));
}

void WriteBehind(QFileDevice& file, qint64 offset, qint64 length)
{
    Q_UNUSED(file)
    Q_UNUSED(offset)
    Q_UNUSED(length)
}

void WriteBehind(const QString& path)
{
    Q_UNUSED(path)
}

} // namespace kfm
