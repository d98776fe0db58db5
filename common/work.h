#pragma once

#include <cstddef>
#include <functional>

// The two small types that the engine, the worker thread and both windows pass between them.
// They live here, below every library, so that no library links another only for a type.

namespace vornel {

// Reports how many steps are done out of how many; may be called from the thread that runs
// the work (a worker thread, for a window). Returning false asks the work to stop after the
// steps done so far.
// Example: ProgressFn shown = [&](std::size_t done, std::size_t total) { return !cancelled; };
using ProgressFn = std::function<bool(std::size_t done, std::size_t total)>;

// A piece of work that may take long, such as a conversion of a large text: it reports its
// progress through the function it is given and stops early, returning false, when that
// function returns false. It returns true when it ran to its end. It owns (or outlives the
// run with) everything it touches.
// Example: Work work = [text, pairs](const ProgressFn& progress) { return Convert(...); };
using Work = std::function<bool(const ProgressFn& progress)>;

}  // namespace vornel
