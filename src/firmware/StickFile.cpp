#include "StickFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kfm {

namespace {

QString systemError(const char* what, const QString& path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromLatin1(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

int openPath(const QString& path, int flags, mode_t mode = 0)
{
    int fd;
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
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

std::optional<quint64> DeviceOf(const QString& folder)
{
    struct stat info{};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    return static_cast<quint64>(info.st_dev);
}

StickFile::StickFile(QString path, QByteArray bytes, QDateTime modified)
    : m_path(std::move(path)), m_bytes(std::move(bytes)), m_modified(std::move(modified))
{}

StickFile::~StickFile()
{
    if (!m_committed)
        discardTemporary();
}

void StickFile::discardTemporary()
{
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

QString StickFile::writeTemporary()
{
    const QFileInfo target(m_path);
    const QString name = QStringLiteral(".%1.%2.tmp")
                             .arg(target.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_temporary = target.absolutePath() + QLatin1Char('/') + name;
    const int fd = openPath(m_temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        const QString why = systemError("cannot create", m_temporary);
        m_temporary.clear();
        return why;
    }
    QString why;
    if (!writeAll(fd, m_bytes))
        why = systemError("cannot write", m_temporary);
    if (why.isEmpty() && m_modified.isValid()) {
        const qint64 ms = m_modified.toMSecsSinceEpoch();
        const timespec times[2] = {{time_t(ms / 1000), long(ms % 1000) * 1000000},
                                   {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        if (::futimens(fd, times) != 0)
            why = systemError("cannot set the time of", m_temporary);
    }
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = systemError("cannot flush", m_temporary);
    if (::close(fd) != 0 && why.isEmpty())
        why = systemError("cannot close", m_temporary);
    if (!why.isEmpty())
        discardTemporary();
    return why;
}

QString StickFile::commit()
{
    if (m_temporary.isEmpty())
        return QStringLiteral("nothing written for %1").arg(m_path);
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const QString why = systemError("cannot rename to", m_path);
        discardTemporary();
        return why;
    }
    m_temporary.clear();
    m_committed = true;
    // The rename itself must reach the stick too; file systems that cannot flush a folder say so.
    const int dir = openPath(QFileInfo(m_path).absolutePath(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        const bool failed = ::fsync(dir) != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP;
        ::close(dir);
        if (failed) {
            const QString why = systemError("cannot flush the folder of", m_path);
            ::unlink(QFile::encodeName(m_path).constData());
            return why;
        }
    }
    return {};
}

QString StickFile::verify()
{
    QString why;
    const int fd = openPath(m_path, O_RDONLY);
    if (fd < 0) {
        why = systemError("cannot reopen", m_path);
    } else {
        // Drop the cached pages so that the comparison reads what the device holds.
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        QByteArray back(m_bytes.size() + 1, '\0');
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, back.data() + got, std::size_t(back.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = systemError("cannot read back", m_path);
                break;
            }
            if (n == 0 || (got += n) == back.size())
                break;
        }
        ::close(fd);
        back.truncate(got);
        if (why.isEmpty() && back != m_bytes)
            why = QStringLiteral("%1 differs from what was written").arg(m_path);
    }
    if (!why.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    return why;
}

QString WriteStickFileVerified(const QString& path, const QByteArray& bytes, const QDateTime& modified)
{
    StickFile file(path, bytes, modified);
    QString why = file.writeTemporary();
    if (why.isEmpty())
        why = file.commit();
    if (why.isEmpty())
        why = file.verify();
    return why;
}

} // namespace kfm
