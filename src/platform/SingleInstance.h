#pragma once

#include "shell/ProcessLock.h"

#include <QString>

#include <memory>

namespace kfm {

// One running instance per user login: a lock on a file in the user's runtime folder (on Windows the
// user's temporary folder). The system holds the lock for the running process only, so whatever a
// crashed or killed instance left in the file never keeps the next one from starting.
class SingleInstance final
{
public:
    explicit SingleInstance(const QString& name, const QString& folder = {});
    // Where the lock lives: `folder`, else the user's runtime folder (Windows: the temporary one).
    static QString Folder(const QString& folder = {});
    bool tryLock();
    void release();

private:
    std::unique_ptr<ProcessLock> m_lock;
};

} // namespace kfm
