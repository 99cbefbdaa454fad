#pragma once

#include <QObject>
#include <QThread>

#include <functional>

namespace kfm {

// Runs `work` on a thread of its own so that the window stays live, then `done` on the thread of
// `context`. Whatever `work` posts to `context` before it ends arrives before `done`. The caller
// keeps the command disabled meanwhile and `context` alive until `done`.
inline void RunOnWorker(QObject* context, std::function<void()> work, std::function<void()> done)
{
    QThread* thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, context, [thread, done = std::move(done)] {
        thread->deleteLater();
        done();
    });
    thread->start();
}

} // namespace kfm
