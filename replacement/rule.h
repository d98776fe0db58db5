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

// The ways the engine applies rules to a text (see ChoosePlan, which picks them).
enum class Strategy : unsigned char {
  Automatic,     // chosen from the dictionary's analysis and the text's size
  CharacterMap,  // all rules composed into one map from each character (ComposedCharacterRules)
  OnePass,       // a run of rules that cannot see one another's output, in one pass
  PlainLoop,     // each rule one search and rewrite of the whole text (ReplaceAll)
  LineBlocks,    // key index, blocks of lines each given all its rules (LineBlockApplier)
  Chunks,        // key index, rule after rule over chunks of the text (RuleApplier)
};

// Tuning of the engine. The defaults suit every caller; tests force strategies and use tiny
// chunks, blocks and parts to make matches cross their borders often.
struct EngineOptions {
  // Units per chunk of the working text (Chunks); 0 takes the default of 8 KiB.
  std::size_t chunkUnits = 0;
  // Runs of rules that cannot see one another's output are applied in one pass (see
  // PlanRuleSegments); false applies every rule on its own, for comparison.
  bool onePassRuns = true;
  // Without a progress function, a text of at least this many units whose keys hold no line
  // feed is cut after line feeds into parts converted side by side; 0 takes the default of
  // 1 MiB of text. SIZE_MAX never cuts.
  std::size_t splitAboveUnits = 0;
  // False keeps all the work on the calling thread.
  bool useSecondThread = true;
  // When set, receives one count per rule: how many occurrences the rule replaced, exactly as
  // many as the plain loop replaces with that rule.
  std::vector<std::size_t>* replacementCounts = nullptr;
  // Units per block of lines (LineBlocks); 0 takes the default of 2 KiB.
  std::size_t lineBlockUnits = 0;
  // Automatic, or the strategy to apply every rule with wherever it gives the plain loop's
  // result (see ChoosePlan for where it cannot). PreparedRules builds what it needs, so the
  // same strategy must be passed to both PreparedRules and ApplyRules.
  Strategy strategy = Strategy::Automatic;
  // Parts a text is cut into at most; 0 takes one per core the process may use.
  std::size_t workers = 0;
};

}  // namespace vornel::replacement
