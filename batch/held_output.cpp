/*
 * Holds the first bytes in held_ until they pass holdUpTo_, writes them once and then switches for
 * good to flowing. From then on, pieces under 64 KiB gather into writes of at least 256 KiB and
 * larger pieces go out directly. Finish writes whatever is left.
 */
#include "batch/held_output.h"

#include <utility>

namespace vornel::batch {
namespace {

constexpr std::size_t kSmallPiece = 64 << 10;
constexpr std::size_t kGatheredWrite = 256 << 10;

}  // namespace

HeldOutput::HeldOutput(WriteFn write, std::size_t holdUpTo)
    : write_(std::move(write)), holdUpTo_(holdUpTo) {}

void HeldOutput::Add(std::string&& bytes) {
  if (flowing_) {
    if (bytes.size() < kSmallPiece) {
      gathered_ += bytes;
      if (gathered_.size() >= kGatheredWrite) WriteGathered();
      return;
    }
    // Gathered bytes are written first, so the output keeps the order of the Add calls.
    WriteGathered();
    write_(bytes);
    return;
  }
  // The usual single piece is kept as it is, not copied.
  if (held_.empty()) {
    held_ = std::move(bytes);
  } else {
    held_ += bytes;
  }
  if (held_.size() > holdUpTo_) {
    flowing_ = true;
    write_(held_);
    std::string().swap(held_);
  }
}

void HeldOutput::Finish() {
  if (!held_.empty()) write_(held_);
  std::string().swap(held_);
  WriteGathered();
}

void HeldOutput::WriteGathered() {
  if (gathered_.empty()) return;
  write_(gathered_);
  gathered_.clear();
}

}  // namespace vornel::batch
