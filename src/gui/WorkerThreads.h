#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QThread>

#include <functional>
#include <memory>

namespace kfm {

// The one owner of the window program's worker threads: every piece of work that must not block the
// window (a stick write, a mail, the cloud store, the update check) runs here on a thread of its own,
// then its `done` on the thread of `context`. Whatever `work` posts to `context` before it ends
// arrives before `done`. When this goes it waits for the work still running, so no worker outlives
// the objects it reports to, nor main(); the owner asks that work to end first.
class WorkerThreads final
{
public:
    explicit WorkerThreads(QObject* context) : m_context(context) {}
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    ~WorkerThreads()
    {
        for (QThread* thread : std::as_const(*m_running))
            thread->wait();
        // Their `done` will not run now; nothing may be left to call it on a thread that is gone.
        QCoreApplication::removePostedEvents(m_context, QEvent::MetaCall);
        qDeleteAll(*m_running);
        m_running->clear();
    }

    void run(std::function<void()> work, std::function<void()> done)
    {
        QThread* thread = QThread::create(std::move(work));
        m_running->insert(thread);
        QObject::connect(thread, &QThread::finished, m_context, [running = m_running, thread, done = std::move(done)] {
            running->remove(thread);
            // The thread has ended its work, not yet its life: it is joined before it goes.
            thread->wait();
            delete thread;
            done();
        });
        thread->start();
    }

    bool busy() const { return !m_running->isEmpty(); }

private:
    QObject* m_context;
    std::shared_ptr<QSet<QThread*>> m_running = std::make_shared<QSet<QThread*>>();
};

} // namespace kfm
