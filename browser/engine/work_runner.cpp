#include "browser/engine/work_runner.h"

namespace vornel::browser {

void RunWorkAtOnce(const Work& work, const WorkDone& done) {
  const bool finished = work([](std::size_t, std::size_t) { return true; });
  done(finished);
}

}  // namespace vornel::browser
