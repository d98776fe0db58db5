#pragma once

namespace vornel {

// Marks the allocations a thread makes while one lives as meant to last until the process
// ends (a run's dictionaries and their tables), so that the program's allocation functions
// may hand them out in order from memory they never reuse, which can then be a huge page:
// memory a process touches for the first time costs a fault per 4 KiB page, and a large
// dictionary's tables fill hundreds of pages. Only a hint: in a program whose allocation
// functions do not ask (the tests, the windows), it changes nothing. Scopes may nest.
// Example: { const LongLivedAllocations longLived; links_.resize(count); ... }
class LongLivedAllocations {
 public:
  LongLivedAllocations() { ++depth_; }
  ~LongLivedAllocations() { --depth_; }
  LongLivedAllocations(const LongLivedAllocations&) = delete;
  LongLivedAllocations& operator=(const LongLivedAllocations&) = delete;

  // True on a thread while a scope lives on it.
  static bool Active() { return depth_ > 0; }

 private:
  static inline thread_local int depth_ = 0;
};

}  // namespace vornel
