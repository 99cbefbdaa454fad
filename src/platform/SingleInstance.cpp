#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace kfm {

SingleInstance::SingleInstance(const QString& name, const QString& folder)
{
    QString dir = folder;
#ifndef Q_OS_WIN
    // Windows has no runtime folder of its own (Qt answers the home folder): the temporary one serves.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_lock = std::make_unique<QLockFile>(QDir(dir).filePath(name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0); // only a dead owner makes a lock stale, never its age
}

bool SingleInstance::tryLock()
{
    return m_lock->tryLock(0);
}

void SingleInstance::release()
{
    m_lock->unlock();
}

} // namespace kfm
