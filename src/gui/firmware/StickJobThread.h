#pragma once

#include "firmware/StickWriteJob.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kfm {

// Runs a stick write on a worker thread so that the window stays live; progress and the end are
// delivered on the thread of `context`. The caller keeps the write command disabled meanwhile.
void RunStickJobOnThread(QObject* context, std::shared_ptr<StickWriteJob> job,
                         std::function<void(const StickWriteResult&)> done,
                         std::function<void(int doneSteps, int totalSteps)> progress = {});

} // namespace kfm
