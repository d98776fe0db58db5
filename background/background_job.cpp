/*
 * Runs one Work on a thread of its own, started by the constructor: progress goes through atomics,
 * while the outcome and failure text are set under the mutex and announced on the condition
 * variable that WaitFor waits on. The destructor asks for a stop and then joins.
 */
#include "background/background_job.h"

#include <exception>
#include <utility>

namespace vornel::background {

BackgroundJob::BackgroundJob(Work work, std::function<void()> finished)
    : work_(std::move(work)), finished_(std::move(finished)), thread_([this] { RunOnWorker(); }) {}

BackgroundJob::~BackgroundJob() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

void BackgroundJob::RequestStop() {
  stopRequested_.store(true);
}

bool BackgroundJob::StopRequested() const {
  return stopRequested_.load();
}

void BackgroundJob::RunOnWorker() {
  // Starts as Failed so that a throw leaves it Failed; only a return from work_ replaces it.
  Outcome outcome = Outcome::Failed;
  std::string failure;
  try {
    const ProgressFn progress = [this](std::size_t done, std::size_t total) {
      done_.store(done);
      total_.store(total);
      // A stop asked between reports is seen only at the work's next report.
      return !stopRequested_.load();
    };
    outcome = work_(progress) ? Outcome::Completed : Outcome::Stopped;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  {
    // Setting outcome_ under the lock keeps WaitFor's predicate from missing the change between
    // its check and its wait.
    const std::lock_guard lock(mutex_);
    outcome_ = outcome;
    failure_ = std::move(failure);
  }
  ended_.notify_all();
  // Waiters are woken first, so they may act on the outcome before finished_ has run.
  if (finished_) finished_();
}

bool BackgroundJob::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [this] { return outcome_ != Outcome::Running; });
}

bool BackgroundJob::IsFinished() const {
  return outcome() != Outcome::Running;
}

BackgroundJob::Progress BackgroundJob::progress() const {
  return {done_.load(), total_.load()};
}

BackgroundJob::Outcome BackgroundJob::outcome() const {
  const std::lock_guard lock(mutex_);
  return outcome_;
}

std::string BackgroundJob::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

}  // namespace vornel::background
