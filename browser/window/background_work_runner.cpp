#include "browser/window/background_work_runner.h"

#include <algorithm>
#include <utility>

namespace vornel::browser {
namespace {

constexpr int kProgressIntervalMs = 100;

}  // namespace

BackgroundWorkRunner::BackgroundWorkRunner(ShowProgress showProgress, QObject* parent)
    : QObject(parent), showProgress_(std::move(showProgress)) {
  progressTimer_.setInterval(kProgressIntervalMs);
  connect(&progressTimer_, &QTimer::timeout, this, &BackgroundWorkRunner::ShowLatestProgress);
}

BackgroundWorkRunner::~BackgroundWorkRunner() {
  progressTimer_.stop();
  for (Running& running : jobs_) running.job->RequestStop();
  // Each job waits for its thread; their notices to this object are discarded with it.
  jobs_.clear();
}

void BackgroundWorkRunner::Run(Work work, WorkDone done) {
  const std::uint64_t id = ++lastId_;
  // Written by the worker before it posts its notice, read here only after that notice.
  auto end = std::make_shared<WorkEnd>();
  background::Work catching = [work = std::move(work),
                               end](const replacement::ProgressFn& progress) {
    *end = RunWorkCatching(work, progress);
    return end->finished();
  };
  auto job = std::make_unique<background::BackgroundJob>(std::move(catching), [this, id] {
    // On the worker thread: only post. The job (and so this object) waits for this thread
    // before it goes away.
    QMetaObject::invokeMethod(
        this, [this, id] { Finished(id); }, Qt::QueuedConnection);
  });
  jobs_.push_back({id, std::move(job), std::move(end), std::move(done)});
  progressTimer_.start();
}

void BackgroundWorkRunner::Finished(std::uint64_t id) {
  const auto found = std::find_if(jobs_.begin(), jobs_.end(),
                                  [id](const Running& running) { return running.id == id; });
  if (found == jobs_.end()) return;
  Running finished = std::move(*found);
  jobs_.erase(found);
  // Progress shows only for the latest work: an earlier one that is still stopping must not
  // overwrite what the latest one's done reports.
  if (id == lastId_) progressTimer_.stop();
  finished.job.reset();
  // Last: done may start another Convert on this runner.
  if (finished.done) finished.done(std::move(*finished.end));
}

void BackgroundWorkRunner::ShowLatestProgress() {
  if (jobs_.empty() || jobs_.back().id != lastId_) {
    progressTimer_.stop();
    return;
  }
  const background::BackgroundJob::Progress progress = jobs_.back().job->progress();
  if (showProgress_) showProgress_(progress.done, progress.total);
}

}  // namespace vornel::browser
