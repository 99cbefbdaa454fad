#include "StickJobThread.h"

#include <QPointer>
#include <QThread>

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
    QThread* thread = QThread::create([job] { job->run(); });
    QObject::connect(thread, &QThread::finished, context, [job, done, thread] {
        thread->deleteLater();
        done(job->result());
    });
    thread->start();
}

} // namespace kfm
