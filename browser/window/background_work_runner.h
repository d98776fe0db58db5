#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "background/background_job.h"
#include "browser/engine/work_runner.h"

namespace vornel::browser {

// Runs the long steps of one window's Convert on worker threads, so that the window stays
// responsive, and hands each one's done back to the window's thread through its event loop.
// While the latest work runs, its progress is reported every tenth of a second.
//
// Destroying the runner stops every work at its next progress report, waits for its thread,
// and drops its done: nothing of a work reaches the window after that.
class BackgroundWorkRunner : public QObject {
  Q_OBJECT

 public:
  using ShowProgress = std::function<void(std::size_t done, std::size_t total)>;

  explicit BackgroundWorkRunner(ShowProgress showProgress, QObject* parent = nullptr);
  ~BackgroundWorkRunner() override;

  // Starts work on a thread of its own; done follows from the event loop, with how the work
  // ended (a work that threw, out of memory for instance, as the failure it is).
  void Run(Work work, WorkDone done);

  int runningCount() const { return static_cast<int>(jobs_.size()); }

 private:
  struct Running {
    std::uint64_t id = 0;
    std::unique_ptr<background::BackgroundJob> job;
    std::shared_ptr<WorkEnd> end;
    WorkDone done;
  };

  void Finished(std::uint64_t id);
  void ShowLatestProgress();

  ShowProgress showProgress_;
  QTimer progressTimer_;
  std::vector<Running> jobs_;
  std::uint64_t lastId_ = 0;
};

}  // namespace vornel::browser
