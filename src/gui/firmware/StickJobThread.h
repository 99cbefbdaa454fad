#pragma once

#include "firmware/StickWriteJob.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kfm {

class WorkerThreads;

// Runs a stick write on one of `workers` so that the window stays live; progress and the end are
// delivered on the thread of `context`, the workers' own. The caller keeps the write command
// disabled meanwhile.
void RunStickJobOnThread(WorkerThreads& workers, QObject* context, std::shared_ptr<StickWriteJob> job,
                         std::function<void(const StickWriteResult&)> done,
                         std::function<void(int doneSteps, int totalSteps)> progress = {});

} // namespace kfm
