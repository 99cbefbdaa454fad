#pragma once

#include <QString>

namespace kfm {

// An exclusive lock on a file, held by the system for this process: it ends when the lock object
// goes or the process ends in any way (a kill, a crash, a power cut), so a lock file left behind
// never blocks a later run. The file itself is never deleted: deleting a lock file races a second
// locker, and an unlocked file is harmless. While it holds the lock, the holder's host, process id
// and start time stand in the file, so that a run that finds it taken can name who holds it.
class ProcessLock final
{
public:
    enum class State {
        Held,    // this object holds the lock
        Taken,   // another process (or another lock object of this one) holds it
        Failed,  // the file cannot be made or locked: error() says why
    };

    explicit ProcessLock(QString fileName);
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Tries once, without waiting.
    [[nodiscard]] State tryLock() { return take(true); }
    // A lock many may hold at once; it keeps every exclusive one out (and writes no words).
    [[nodiscard]] State tryLockShared() { return take(false); }
    void unlock();

    const QString& fileName() const { return m_fileName; }
    // The system's reason when tryLock() failed.
    const QString& error() const { return m_error; }
    // What the holder wrote into the file ("process 4711 on host crane-pc since 2026-12-14 17:40"),
    // read when tryLock() found the lock taken; empty when it wrote nothing readable yet.
    const QString& holder() const { return m_holder; }

private:
    State take(bool exclusive);

    QString m_fileName;
    QString m_error;
    QString m_holder;
    bool m_exclusive = false;
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace kfm
