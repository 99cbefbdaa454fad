#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace kfm {

QString SingleInstance::Folder(const QString& folder)
{
    QString dir = folder;
#ifndef Q_OS_WIN
    // Windows has no runtime folder of its own (Qt answers the home folder): the temporary one serves.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

SingleInstance::SingleInstance(const QString& name, const QString& folder)
{
    const QString dir = Folder(folder);
    QDir().mkpath(dir);
    m_lock = std::make_unique<ProcessLock>(QDir(dir).filePath(name + QStringLiteral(".lock")));
}

bool SingleInstance::tryLock()
{
    // A lock file that cannot be made (a read-only runtime folder) must not keep the program from
    // starting: it then runs without the guard against a second instance.
    return m_lock->tryLock() != ProcessLock::State::Taken;
}

void SingleInstance::release()
{
    m_lock->unlock();
}

} // namespace kfm
