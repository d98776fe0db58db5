#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vornel::batch {

// Where a run's converted bytes go. The first bytes are held back until more than holdUpTo
// bytes have come or the run ends, so that a run that fails early has written nothing; past
// that the output flows as it comes, so that memory stays bounded on any input. Small pieces
// (the results of many small input files) are gathered into writes of a few hundred KiB, as
// a write call costs as much as converting a few KiB.
// Example: HeldOutput out(write, 8 << 20); out.Add("a"); out.Add("b"); out.Finish();
//          calls write("ab") once, at Finish.
class HeldOutput {
 public:
  using WriteFn = std::function<void(std::string_view bytes)>;

  HeldOutput(WriteFn write, std::size_t holdUpTo);

  void Add(std::string&& bytes);
  // Writes what is still held. Not called when the run failed.
  void Finish();

 private:
  WriteFn write_;
  std::size_t holdUpTo_;
  void WriteGathered();

  std::string held_;
  std::string gathered_;  // small pieces not yet written, once flowing
  bool flowing_ = false;
};

}  // namespace vornel::batch
