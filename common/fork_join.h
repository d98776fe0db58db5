#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "common/usable_cores.h"

namespace vornel {

// Runs task(0), ..., task(count - 1) side by side and returns when all have ended: task(0)
// on the calling thread, each other on a thread of its own. A task whose thread the system
// cannot start runs on the calling thread after task(0). A task's failure (out of memory) is
// thrown once all have ended, the failure of the lowest task number first.
// Example: ForkJoin(parts, [&](std::size_t i) { Convert(part[i]); });
template <typename Task>
void ForkJoin(std::size_t count, const Task& task) {
  if (count == 0) return;
  std::vector<std::exception_ptr> errors(count);
  const auto run = [&](std::size_t i) {
    try {
      task(i);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> left;  // tasks that got no thread
  threads.reserve(count - 1);
  for (std::size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(run, i);
    } catch (const std::system_error&) {
      left.push_back(i);
    }
  }
  run(0);
  for (const std::size_t i : left) run(i);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace vornel
