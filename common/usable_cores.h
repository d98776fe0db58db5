#pragma once

#include <sched.h>

#include <thread>

namespace vornel {

// How many processors this thread may run on: those of its affinity mask (taskset, a
// container's cpuset), where the system says, else all it has; at least 1. The one answer to
// how many workers the program starts at most (the engine's parts of a text, the batch
// conversion's pieces).
// std::thread::hardware_concurrency counts every processor online instead, so that a program
// held to one core would still convert on threads that take turns on it. Asked afresh each
// time, as the affinity may change.
inline unsigned UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace vornel
