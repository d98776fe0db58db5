#pragma once

#include <functional>

#include "common/work.h"

namespace vornel::browser {

// Told whether the work ran to its end (true) or stopped early (false).
using WorkDone = std::function<void(bool finished)>;

// Runs a work (for Convert, applying the pairs to a page's bodies) and then calls its done on
// the thread that called the runner: either at once, before returning (RunWorkAtOnce), or later, for instance after running the work on a
// worker thread while the window's thread goes on. A runner that goes away (its window
// closed) may drop a done without calling it.
using RunWork = std::function<void(Work work, WorkDone done)>;

// Runs the work on the calling thread and calls done before returning.
void RunWorkAtOnce(const Work& work, const WorkDone& done);

}  // namespace vornel::browser
