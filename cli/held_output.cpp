#include "cli/held_output.h"

#include <utility>

namespace vornel::cli {

HeldOutput::HeldOutput(WriteFn write, std::size_t holdUpTo)
    : write_(std::move(write)), holdUpTo_(holdUpTo) {}

void HeldOutput::Add(std::string&& bytes) {
  if (flowing_) {
    if (!bytes.empty()) write_(bytes);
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
}

}  // namespace vornel::cli
