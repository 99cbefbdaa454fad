/*
 * Runs a StickWriteJob on a worker thread, posting progress and the final result back to the
 * thread of context.
 */
#include "StickJobThread.h"

#include "gui/WorkerThreads.h"

#include <QPointer>

namespace kfm {

void RunStickJobOnThread(WorkerThreads& workers, QObject* context, std::shared_ptr<StickWriteJob> job,
                         std::function<void(const StickWriteResult&)> done,
                         std::function<void(int doneSteps, int totalSteps)> progress)
{
    // The guard drops progress posts once context is destroyed.
    QPointer<QObject> guard(context);
    if (progress)
        job->setProgress([guard, progress](int doneSteps, int total, StickWriteJob::Step) {
            if (guard)
                QMetaObject::invokeMethod(guard, [progress, doneSteps, total] { progress(doneSteps, total); });
        });
    // Both lambdas share job, which keeps it alive until done reads job->result().
    workers.run([job] { job->run(); }, [job, done] { done(job->result()); });
}

} // namespace kfm
