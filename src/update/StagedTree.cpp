#include "StagedTree.h"

#include "shell/FileWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kfm::StagedTree {

namespace {

Unexpected<QString> Failed(const QString& path, const QString& reason)
{
    return Unexpected(
        QStringLiteral("%1 could not be put on the disk (%2)").arg(QDir::toNativeSeparators(path), reason));
}

#ifdef Q_OS_WIN
// Windows has no group or world bits, and a folder needs no flush of its own there.
Expected<> SettleOne(const QString& path, bool folder)
{
    if (folder)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Failed(path, file.errorString());
    if (const Expected<void, int> flushed = FlushHandle(file.handle()); !flushed)
        return Failed(path, SystemReason(flushed.error()));
    return {};
}
#else
Expected<> SettleOne(const QString& path, bool)
{
    // O_NOFOLLOW: a package holds no links, so one found here was not put there by the unpacker.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Failed(path, SystemReason(errno));
    struct stat info
    {
    };
    int code = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (code == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        code = ::fchmod(fd, info.st_mode & 07755) == 0 ? 0 : errno;
    if (code == 0)
        if (const Expected<void, int> flushed = FlushHandle(fd); !flushed)
            code = flushed.error();
    ::close(fd);
    if (code != 0)
        return Failed(path, SystemReason(code));
    return {};
}
#endif

} // namespace

Expected<> Settle(const QString& root)
{
    QStringList folders{root};
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            folders.append(path);
        else if (Expected<> settled = SettleOne(path, false); !settled)
            return settled;
    }
    // Each folder after what it holds, the top one last: the names it keeps are of flushed files.
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder)
        if (Expected<> settled = SettleOne(*folder, true); !settled)
            return settled;
    return {};
}

} // namespace kfm::StagedTree
