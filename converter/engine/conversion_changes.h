#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/rule.h"

namespace vornel::converter {

// One place where a conversion changed the text: the source bytes [sourceBegin, sourceEnd)
// became the result bytes [resultBegin, resultEnd). Either range may be empty (a pair whose
// value is empty leaves an empty result range).
struct TextChange {
  std::size_t sourceBegin = 0;
  std::size_t sourceEnd = 0;
  std::size_t resultBegin = 0;
  std::size_t resultEnd = 0;

  bool operator==(const TextChange&) const = default;
};

// What a conversion did to a text: its result and every place it changed, in order, as
// maximal runs. A result byte counts as replaced when some pair put it in, even when a
// later pair then replaced it again or a later key matched across it and untouched text:
// whatever the last pair left there is inside a change. Untouched bytes between two changes
// are those of the source, in order, so that the changes pair the source with the result.
struct TrackedConversion {
  std::string result;
  std::vector<TextChange> changes;
};

// Applies rules to source one after another as ReplaceAll does (every occurrence, left to
// right, without overlap and without rescanning what a rule put in), following where every
// byte came from. Its result is the engine's for the same rules. ruleCounts, when not empty,
// holds the engine's count for each rule: rules that replaced nothing are skipped without a
// search, which keeps a long text through a large dictionary fast.
// progress (optional) receives (rules done, rule count); when it returns false the tracking
// stops and this returns false, leaving out unspecified.
// Example: "ab" through (a, x), (x, yz) gives "yzb" and one change {0, 1, 0, 2}.
bool TrackConversion(std::string_view source, std::span<const replacement::Rule<char>> rules,
                     std::span<const std::size_t> ruleCounts, const ProgressFn* progress,
                     TrackedConversion& out);

}  // namespace vornel::converter
