#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/work.h"

namespace vornel::background {

// The work a job runs (common/work.h), under the name its callers know it by here.
using Work = vornel::Work;

// Runs one piece of work on a thread of its own, so that a window's thread stays free.
// The work must own (or outlive the job with) everything it touches.
//
// Stopping is cooperative: RequestStop makes the progress function return false from then on,
// and the work ends at its next report. Destroying the job requests a stop and waits for the
// thread, so nothing of the job runs once the destructor has returned.
//
// Example: BackgroundJob job([&](const auto& progress) { return ConvertForward(text, pairs,
// progress); }); job.WaitFor(50ms); ... job.outcome() == Outcome::Completed.
class BackgroundJob {
 public:
  enum class Outcome {
    Running,
    Completed,  // the work ran to its end
    Stopped,    // the work returned false: stopped on request, or gave up
    Failed,     // the work threw; failure() says what
  };
  struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
  };

  // Starts the work at once. finished, when given, is called on the worker thread right after
  // the outcome is known; it should only hand a notice to another thread (post an event).
  explicit BackgroundJob(Work work, std::function<void()> finished = {});
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Asks the work to stop at its next progress report. Safe from any thread.
  void RequestStop();
  bool StopRequested() const;

  // Waits until the work has ended or the timeout has passed; true when it has ended.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  bool IsFinished() const;

  // The last progress the work reported (0 of 0 before its first report).
  Progress progress() const;
  Outcome outcome() const;
  // What the work threw, when the outcome is Failed.
  std::string failure() const;

 private:
  void RunOnWorker();

  Work work_;
  std::function<void()> finished_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  Outcome outcome_ = Outcome::Running;
  std::string failure_;
  // Last, so that everything above exists before the thread starts.
  std::thread thread_;
};

}  // namespace vornel::background
