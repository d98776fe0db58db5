#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/work.h"

namespace vornel::replacement {

// One step of a conversion: every occurrence of `from` becomes `to`.
template <typename Char>
struct Rule {
  std::basic_string_view<Char> from;
  std::basic_string_view<Char> to;
};

// Counts rules: returning false stops the conversion after the rules done so far.
using ProgressFn = vornel::ProgressFn;

// Tuning of the engine. The defaults suit every caller; tests use tiny chunks to make
// matches cross chunk boundaries often.
struct EngineOptions {
  // Units per chunk of the working text; 0 takes the default of 8 KiB.
  std::size_t chunkUnits = 0;
  // When set, receives one count per rule: how many occurrences the rule replaced.
  std::vector<std::size_t>* replacementCounts = nullptr;
};

}  // namespace vornel::replacement
