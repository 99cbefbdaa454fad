#include "StickJobThread.h"

#include "gui/WorkerThread.h"

#include <QPointer>

namespace kfm {

void RunStickJobOnThread(QObject* context, std::shared_ptr<StickWriteJob> job,
                         std::function<void(const StickWriteResult&)> done,
                         std::function<void(int doneSteps, int totalSteps)> progress)
{
    QPointer<QObject> guard(context);
    if (progress)
        job->setProgress([guard, progress](int doneSteps, int total, StickWriteJob::Step) {
            if (guard)
                QMetaObject::invokeMethod(guard, [progress, doneSteps, total] { progress(doneSteps, total); });
        });
    RunOnWorker(
        context, [job] { job->run(); }, [job, done] { done(job->result()); });
}

} // namespace kfm
