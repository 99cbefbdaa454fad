#include "InstanceRequests.h"

#include "SingleInstance.h"
#include "shell/FileWrite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace kfm {

namespace {

const QString RequestSuffix = QStringLiteral(".open");
constexpr qint64 MaxRequestBytes = 64 * 1024;

QString RequestFolder(const QString& name, const QString& folder)
{
    return QDir(SingleInstance::Folder(folder)).filePath(name + QStringLiteral(".requests"));
}

} // namespace

InstanceRequests::InstanceRequests(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), m_folder(RequestFolder(name, folder))
{
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_watcher.addPath(m_folder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &InstanceRequests::collect);
    collect(); // what came while no instance watched
}

void InstanceRequests::collect()
{
    const QDir dir(m_folder);
    bool any = false;
    // Filtered by hand: a name filter compiles a regular expression, which maps PCRE at every start.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
        if (!name.endsWith(RequestSuffix))
            continue;
        QFile request(dir.filePath(name));
        if (!request.open(QIODevice::ReadOnly))
            continue;
        const QString file = QString::fromUtf8(request.read(MaxRequestBytes)).trimmed();
        request.close();
        // Taken only when removed: the sender counts a request still there as not taken.
        if (!QFile::remove(dir.filePath(name)))
            continue;
        if (!file.isEmpty()) {
            m_files.append(file);
            any = true;
        }
    }
    if (any)
        emit requested();
}

QStringList InstanceRequests::takeFiles()
{
    return std::exchange(m_files, {});
}

bool InstanceRequests::Send(const QString& name, const QString& file, int waitMs, const QString& folder)
{
    const QString dir = RequestFolder(name, folder);
    const QString request =
        QDir(dir).filePath(QString::number(QCoreApplication::applicationPid()) + RequestSuffix);
    // Written whole, so that the running instance never reads half a name.
    if (!QFileInfo(dir).isDir() || !WriteFileWhole(request, file.toUtf8() + '\n'))
        return false;
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (!QFileInfo::exists(request))
            return true;
        QThread::msleep(50);
    }
    // Still there: not taken, and once removed it never will be; gone meanwhile: taken after all.
    return !QFile::remove(request);
}

} // namespace kfm
