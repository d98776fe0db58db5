#pragma once

#include <functional>
#include <string>

#include "replacement/rule.h"

namespace vornel::browser {

// A step of Convert that may take long (applying the pairs to a page's bodies). It reports
// its progress through the function it is given, and stops early, returning false, when that
// function returns false; it returns true when it ran to its end. It owns what it works on.
using Work = std::function<bool(const replacement::ProgressFn& progress)>;

// How a work ended: it ran to its end, it stopped early (its Convert was cancelled or
// superseded), or it failed by throwing (out of memory above all); failure then says why.
struct WorkEnd {
  enum class Kind { Finished, Stopped, Failed };
  Kind kind = Kind::Finished;
  std::string failure;

  bool finished() const { return kind == Kind::Finished; }
};

// Told how the work ended.
using WorkDone = std::function<void(WorkEnd end)>;

// Runs a work and then calls its done on the thread that called the runner: either at once,
// before returning (RunWorkAtOnce), or later, for instance after running the work on a
// worker thread while the window's thread goes on. A runner that goes away (its window
// closed) may drop a done without calling it.
using RunWork = std::function<void(Work work, WorkDone done)>;

// Runs the work with progress on the calling thread and says how it ended; whatever it throws
// is caught and becomes a failure that names it: std::bad_alloc "変換に必要なメモリが足りません。".
// Every runner goes through this, so a work that throws is reported as the failure it is and
// never as a stop.
WorkEnd RunWorkCatching(const Work& work, const replacement::ProgressFn& progress);

// Runs the work on the calling thread and calls done before returning.
void RunWorkAtOnce(const Work& work, const WorkDone& done);

}  // namespace vornel::browser
