#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QThread>

#include <functional>
#include <memory>

namespace kfm {

// Runs each piece of work on a thread of its own, then its `done` on the thread of `context`, as
// RunOnWorker does. When this goes it waits for the work still running, so no worker outlives the
// objects it reports to; the caller asks that work to end first.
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
            thread->deleteLater();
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
