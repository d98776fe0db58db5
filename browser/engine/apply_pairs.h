#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "browser/engine/pairs.h"
#include "replacement/rule.h"

namespace vornel::browser {

// The engine's rules for the pairs: rule i turns Keys[i] into Values[i] (pointing into
// pairs, which must outlive them). ApplyPairs applies exactly these; a caller converting many
// texts prepares them once (replacement::PreparedRules).
std::vector<replacement::Rule<char16_t>> RulesOf(const Pairs& pairs);

// Converts one body's HTML (or any text) as the browser's Convert does: for i = 0 ..
// Count-1, html = ReplaceText(html, Keys[i], Values[i], 1, -1, kCompareExact), each pair
// working on the result of the one before. Every conversion of a page and of a file with
// the browser's rules goes through this one function.
// Example: pairs {"a" -> "b", "b" -> "c"} turn "ab" into "cc".
// When pairCounts is given, (*pairCounts)[i] is set to how many occurrences pair i replaced.
void ApplyPairs(std::u16string& html, const Pairs& pairs,
                std::vector<std::size_t>* pairCounts = nullptr);

// The same, reporting (pairs done, pair count) to `progress` now and then from the calling
// thread. When progress returns false the conversion stops and this returns false; html then
// holds a partly converted result that the caller should discard.
bool ApplyPairs(std::u16string& html, const Pairs& pairs, const replacement::ProgressFn& progress);

}  // namespace vornel::browser
