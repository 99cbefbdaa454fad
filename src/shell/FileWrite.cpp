#include "FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <cstdio>
#include <fcntl.h>
#endif

namespace kfm {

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

Expected<> WriteAll(QFileDevice& file, QByteArrayView data)
{
    // A write the system cuts short gives no reason; the next one, which then writes nothing, does.
    while (!data.isEmpty()) {
        const qint64 written = file.write(data.data(), data.size());
        if (written <= 0) {
            const QString why = file.errorString();
            return Unexpected(why.isEmpty() || file.error() == QFileDevice::NoError
                                  ? QStringLiteral("the disk took no more bytes")
                                  : why);
        }
        data = data.sliced(written);
    }
    return {};
}

namespace {

// CommitWhole() but for its folder's flush, which a batch makes once for all its files.
Expected<> CommitFile(QSaveFile& file)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        std::ignore = file.commit(); // only removes the temporary file: the failure is told above
        return Unexpected(why);
    }
    if (Expected<> synced = SyncToDevice(file); !synced) {
        file.cancelWriting();
        std::ignore = file.commit(); // as above
        return synced;
    }
    if (!file.commit())
        return Unexpected(file.errorString());
    return {};
}

Expected<> FlushFolderOf(const QString& fileName)
{
    if (Expected<> flushed = FlushFolder(QFileInfo(fileName).absolutePath()); !flushed)
        return Unexpected(
            QStringLiteral("the file was written, but its name may not last a power cut (%1)").arg(flushed.error()));
    return {};
}

} // namespace

Expected<> CommitWhole(QSaveFile& file)
{
    const QString name = file.fileName();
    if (Expected<> committed = CommitFile(file); !committed)
        return committed;
    return FlushFolderOf(name);
}

Expected<> WriteFileWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!OpenForWhole(file))
        return Unexpected(file.errorString());
    if (Expected<> written = WriteAll(file, bytes); !written) {
        file.cancelWriting();
        std::ignore = file.commit(); // only removes the temporary file: the failure is told here
        return written;
    }
    return CommitWhole(file);
}

StagedFile::~StagedFile()
{
    if (m_made) {
        close(); // Windows removes no open file
        QFile::remove(m_temporary);
    }
}

bool StagedFile::open(OpenMode flags)
{
    // Made by name, not as QTemporaryFile makes it on Linux (unnamed, then linked to a name): one
    // system call less per file, and the file system's orphan list untouched.
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = m_target + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
#ifdef Q_OS_WIN
        const int fd = ::_wopen(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(name).utf16()),
                                _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            setErrorString(SystemReason(errno));
            return false;
        }
        // Opened from its descriptor, the file forgets its name.
        m_temporary = name;
        m_made = true;
        return QFile::open(fd, QIODevice::WriteOnly | (flags & QIODevice::Unbuffered), AutoCloseHandle);
    }
    setErrorString(SystemReason(EEXIST));
    return false;
}

Expected<> StagedFile::takeName()
{
    close();
    if (error() != NoError)
        return Unexpected(errorString());
#ifdef Q_OS_WIN
    // Only a closed file can be renamed on Windows.
    if (!::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(m_temporary).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(m_target).utf16()),
                       MOVEFILE_REPLACE_EXISTING))
        return Unexpected(qt_error_string(int(::GetLastError())));
#else
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        return Unexpected(SystemReason(errno));
#endif
    m_made = false; // the temporary name is gone, and a file of that name is no longer ours
    return {};
}

bool OpenForWhole(StagedFile& file)
{
    return file.open();
}

Expected<> CommitWhole(StagedFile& file)
{
    if (Expected<> synced = SyncToDevice(file); !synced)
        return synced; // the temporary file goes with the object
    if (Expected<> named = file.takeName(); !named)
        return named;
    return FlushFolderOf(file.target());
}

void WholeFileBatch::add(std::unique_ptr<StagedFile> file)
{
    m_bytes += file->pos(); // written in one go from the start: its size, without asking the system
    Waiting waiting{std::move(file), {}, false};
    const bool first = m_files.empty();
    // The first file stays open until the batch's flush of its file system: opened before any of the batch
    // was written, its descriptor sees every write error of its file system since. A file on another one
    // (a folder mounted over) is flushed alone, and so is every file where the system cannot do that.
    const quint64 device = FileSystemOf(*waiting.file);
    if (first)
        m_device = device;
    waiting.flushedAlone = !FileSystemFlushReportsErrors() || device == UnknownFileSystem || device != m_device;
    if (waiting.flushedAlone)
        waiting.error = ErrorText(SyncToDevice(*waiting.file));
    // Closed as it waits: a sync holds no descriptor per file, and Windows renames closed files only.
    if (!first || waiting.flushedAlone) {
        waiting.file->close();
        if (waiting.error.isEmpty() && waiting.file->error() != QFileDevice::NoError)
            waiting.error = waiting.file->errorString();
    }
    m_files.push_back(std::move(waiting));
}

Expected<> WholeFileBatch::flushBatch()
{
    StagedFile& first = *m_files.front().file;
    if (first.isOpen() && !m_files.front().flushedAlone) {
        // One file alone is cheaper to flush by itself than with all else its file system holds.
        if (m_files.size() == 1)
            return SyncToDevice(first);
        return FlushFileSystem(first);
    }
    return {};
}

std::vector<WholeFileBatch::Outcome> WholeFileBatch::settle()
{
    std::vector<Outcome> outcomes;
    outcomes.reserve(m_files.size());
    const QString batchError = m_files.empty() ? QString() : ErrorText(flushBatch());
    for (Waiting& waiting : m_files) {
        Outcome outcome{waiting.file->target(), waiting.error};
        if (outcome.error.isEmpty() && !waiting.flushedAlone)
            outcome.error = batchError;
        // A file that fails keeps no name: its temporary file goes with it.
        if (outcome.error.isEmpty())
            outcome.error = ErrorText(waiting.file->takeName());
        outcomes.push_back(std::move(outcome));
    }
    // The names last only once their folders do: whoever records the files (the index) comes after.
    QMap<QString, QString> folders; // folder -> why its flush failed
    for (const Outcome& outcome : outcomes)
        if (outcome.error.isEmpty())
            folders.insert(QFileInfo(outcome.fileName).absolutePath(), QString());
    for (auto folder = folders.begin(); folder != folders.end(); ++folder)
        folder.value() = ErrorText(FlushFolder(folder.key()));
    for (Outcome& outcome : outcomes)
        if (outcome.error.isEmpty())
            if (const QString why = folders.value(QFileInfo(outcome.fileName).absolutePath()); !why.isEmpty())
                outcome.error = QStringLiteral("its name may not last a power cut (%1)").arg(why);
    m_files.clear();
    m_bytes = 0;
    return outcomes;
}

} // namespace kfm
