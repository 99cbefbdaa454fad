#include "FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace kfm {

QString SyncToDevice(QFileDevice& file)
{
    const int fd = file.handle();
    if (fd < 0)
        return {};
#ifdef Q_OS_WIN
    if (::_commit(fd) != 0)
        return SystemReason(errno);
#else
    if (::fsync(fd) != 0 && errno != EINVAL) // EINVAL: a file that cannot be synced, such as a pipe
        return SystemReason(errno);
#endif
    return {};
}

QString FlushFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
    return {};
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return SystemReason(errno);
    // EINVAL: a file system that cannot flush a folder.
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result == 0 ? QString() : SystemReason(result);
#endif
}

bool IsSaveLeftover(const QString& candidate, const QString& name)
{
    if (candidate.size() != name.size() + 7 || !candidate.startsWith(name) || candidate.at(name.size()) != u'.')
        return false;
    for (const QChar c : QStringView(candidate).sliced(name.size() + 1))
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter())))
            return false;
    return true;
}

void RemoveSaveLeftovers(const QString& fileName)
{
    const QFileInfo file(fileName);
    const QDir folder = file.absoluteDir();
    for (const QString& candidate :
         folder.entryList({file.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
        if (IsSaveLeftover(candidate, file.fileName()))
            QFile::remove(folder.filePath(candidate));
}

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool OpenForWhole(QSaveFile& file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

QString WriteAll(QFileDevice& file, QByteArrayView data)
{
    // A write the system cuts short gives no reason; the next one, which then writes nothing, does.
    while (!data.isEmpty()) {
        const qint64 written = file.write(data.data(), data.size());
        if (written <= 0) {
            const QString why = file.errorString();
            return why.isEmpty() || file.error() == QFileDevice::NoError ? QStringLiteral("the disk took no more bytes")
                                                                         : why;
        }
        data = data.sliced(written);
    }
    return {};
}

namespace {

// CommitWhole() but for its folder's flush, which a batch makes once for all its files.
QString CommitFile(QSaveFile& file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return why;
    }
    if (const QString why = SyncToDevice(file); !why.isEmpty()) {
        file.cancelWriting();
        file.commit();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

QString CommitWhole(QSaveFile& file)
{
    const QString name = file.fileName();
    if (const QString why = CommitFile(file); !why.isEmpty())
        return why;
    if (const QString why = FlushFolder(QFileInfo(name).absolutePath()); !why.isEmpty())
        return QStringLiteral("the file was written, but its name may not last a power cut (%1)").arg(why);
    return {};
}

QString WriteFileWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!OpenForWhole(file))
        return file.errorString();
    if (const QString why = WriteAll(file, bytes); !why.isEmpty()) {
        file.cancelWriting();
        file.commit();
        return why;
    }
    return CommitWhole(file);
}

void HandToDisk(QFileDevice& file, qint64 offset, qint64 length)
{
#ifdef Q_OS_LINUX
    if (const int fd = file.handle(); fd >= 0 && length > 0)
        ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); // a hint: the flush before the name decides
#else
    Q_UNUSED(file);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

namespace {

#ifdef Q_OS_LINUX
// Since Linux 5.8 syncfs() reports the write errors of its file system since the descriptor it is given
// was opened; before, it said nothing, and only each file's own flush could tell.
bool SyncfsReportsErrors()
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

// syncfs() flushes one file system: a batch reaching into another (a folder mounted over) does not
// count on it.
bool OnOneFileSystem(const std::vector<std::unique_ptr<QSaveFile>>& files)
{
    dev_t device = 0;
    for (const std::unique_ptr<QSaveFile>& file : files) {
        struct stat status = {};
        if (file->handle() < 0 || ::fstat(file->handle(), &status) != 0)
            return false;
        if (&file == &files.front())
            device = status.st_dev;
        else if (status.st_dev != device)
            return false;
    }
    return true;
}
#endif

} // namespace

void WholeFileBatch::add(std::unique_ptr<QSaveFile> file)
{
    m_bytes += file->size();
    m_files.push_back(std::move(file));
}

std::vector<WholeFileBatch::Outcome> WholeFileBatch::settle()
{
    std::vector<Outcome> outcomes;
    outcomes.reserve(m_files.size());
    QString batchError;
    bool flushed = false; // every file's bytes are on the device, and a failure would have said so
#ifdef Q_OS_LINUX
    // One write of the whole file system for the batch instead of a flush per file. The first file
    // was opened before any of the batch was written, so its descriptor sees every error since.
    if (m_files.size() > 1 && SyncfsReportsErrors() && OnOneFileSystem(m_files)) {
        if (::syncfs(m_files.front()->handle()) == 0)
            flushed = true;
        else
            batchError = SystemReason(errno);
    }
#endif
    for (const std::unique_ptr<QSaveFile>& file : m_files) {
        Outcome outcome{file->fileName(), batchError};
        if (!outcome.error.isEmpty())
            file->cancelWriting(); // the temporary file goes when the QSaveFile does
        else if (!flushed)
            outcome.error = CommitFile(*file);
        else if (!file->commit())
            outcome.error = file->errorString();
        outcomes.push_back(std::move(outcome));
    }
    // The names last only once their folders do: whoever records the files (the index) comes after.
    QMap<QString, QString> folders; // folder -> why its flush failed
    for (const Outcome& outcome : outcomes)
        if (outcome.error.isEmpty())
            folders.insert(QFileInfo(outcome.fileName).absolutePath(), QString());
    for (auto folder = folders.begin(); folder != folders.end(); ++folder)
        folder.value() = FlushFolder(folder.key());
    for (Outcome& outcome : outcomes)
        if (outcome.error.isEmpty())
            if (const QString why = folders.value(QFileInfo(outcome.fileName).absolutePath()); !why.isEmpty())
                outcome.error = QStringLiteral("its name may not last a power cut (%1)").arg(why);
    m_files.clear();
    m_bytes = 0;
    return outcomes;
}

} // namespace kfm
