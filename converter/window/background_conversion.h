#pragma once

#include <chrono>
#include <string>

#include "background/background_job.h"

class QWidget;

namespace vornel::converter {

// Runs the converter window's conversions on a worker thread, so that a long one neither
// freezes the window nor leaves the user without a way out.
//
// Run returns only once the conversion has ended, as a plain call would, while the window's
// thread goes on handling events. A conversion that ends within a few milliseconds handles
// none (short conversions behave exactly like plain calls). Until the progress delay has
// passed, input events wait, as they would while the thread was busy, but the window still
// repaints; after it, a window-modal progress dialog ("変換中...", the pairs done out of the
// pair count, and "中止") keeps input away from the window and lets the user cancel.
class BackgroundConversion {
 public:
  enum class Outcome { Completed, Cancelled, Failed };
  struct Result {
    Outcome outcome = Outcome::Completed;
    std::string failure;  // what went wrong, for Failed
  };

  // About half a second: a conversion that takes longer shows its progress.
  static constexpr std::chrono::milliseconds kDefaultProgressDelay{500};

  // window: the window the progress dialog belongs to; it must outlive this object.
  explicit BackgroundConversion(QWidget& window);
  ~BackgroundConversion();
  BackgroundConversion(const BackgroundConversion&) = delete;
  BackgroundConversion& operator=(const BackgroundConversion&) = delete;

  void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

  // Runs work (which must leave alone whatever the window may change meanwhile) and waits
  // for it as described above. Cancelled when the user pressed "中止" or Cancel was called,
  // even if the work managed to end first: its result is then to be discarded. Cancelled
  // too when the application exits meanwhile (QCoreApplication::exit): the work is stopped
  // and Run returns once it has ended, so the exit goes through.
  Result Run(background::Work work);

  bool IsRunning() const { return job_ != nullptr; }
  // Stops the running conversion, whose Run then returns Cancelled; for a window that
  // closes. Does nothing when none runs.
  void Cancel();

 private:
  QWidget& window_;
  std::chrono::milliseconds progressDelay_ = kDefaultProgressDelay;
  background::BackgroundJob* job_ = nullptr;
};

}  // namespace vornel::converter
