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
  // Runs of rules that cannot see one another's output are applied in one pass (see
  // PlanRuleSegments); false applies every rule on its own, for comparison.
  bool onePassRuns = true;
  // Without a progress function, a text of at least this many units whose keys hold no line
  // feed is cut in two at a line feed and the halves are converted on two threads; 0 takes
  // the default of 1 MiB of text. SIZE_MAX never cuts.
  std::size_t splitAboveUnits = 0;
  // False keeps all the work on the calling thread.
  bool useSecondThread = true;
  // When set, receives one count per rule: how many occurrences the rule replaced, exactly as
  // many as the plain loop replaces with that rule.
  std::vector<std::size_t>* replacementCounts = nullptr;
};

}  // namespace vornel::replacement
