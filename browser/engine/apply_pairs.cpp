#include "browser/engine/apply_pairs.h"

#include <algorithm>
#include <vector>

#include "replacement/apply_rules.h"

namespace vornel::browser {

std::vector<replacement::Rule<char16_t>> RulesOf(const Pairs& pairs) {
  std::vector<replacement::Rule<char16_t>> rules;
  rules.reserve(static_cast<std::size_t>(std::max(pairs.Count, 0)));
  for (std::int32_t i = 0; i < pairs.Count; ++i) {
    rules.push_back(
        {pairs.Keys[static_cast<std::size_t>(i)], pairs.Values[static_cast<std::size_t>(i)]});
  }
  return rules;
}

namespace {

// ReplaceText(html, key, value, 1, -1, exact) replaces every occurrence left to right without
// overlap or rescan and leaves the text alone for an empty key: one step of the engine's
// sequential rules, on 16-bit units.
bool Apply(std::u16string& html, const Pairs& pairs, const replacement::ProgressFn* progress,
           std::vector<std::size_t>* pairCounts = nullptr) {
  const std::vector<replacement::Rule<char16_t>> rules = RulesOf(pairs);
  replacement::EngineOptions options;
  options.replacementCounts = pairCounts;
  return replacement::ApplyRules<char16_t>(html, rules, progress, options);
}

}  // namespace

void ApplyPairs(std::u16string& html, const Pairs& pairs, std::vector<std::size_t>* pairCounts) {
  Apply(html, pairs, nullptr, pairCounts);
}

bool ApplyPairs(std::u16string& html, const Pairs& pairs, const replacement::ProgressFn& progress) {
  return Apply(html, pairs, &progress);
}

}  // namespace vornel::browser
