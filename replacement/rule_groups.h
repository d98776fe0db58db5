#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "replacement/rule.h"

namespace vornel::replacement {

// A run of consecutive rules, rules[begin, end), and how it is applied.
struct RuleSegment {
  std::size_t begin = 0;
  std::size_t end = 0;
  // True when the rules cannot see one another's output: no key of the run can occur in or
  // across a value an earlier rule of the run writes, and no two keys of the run can overlap
  // other than from the same place (one running into the other, or one inside the other past
  // its start). Then one left-to-right pass that replaces, at each place, the key of the
  // earliest rule that occurs there gives the result of applying them one after the other.
  // Keys that begin alike (one the start of another, or one key twice) may share a run.
  bool onePass = false;
};

// Splits the rules into runs for ApplyRules: runs that can be applied in one pass, and the
// rules between them, which are applied one after the other. Only a plan of a few long runs
// is returned, since every run costs a pass over the text; otherwise the whole list is one
// run applied rule after rule.
// Example: (あ, ア), (い, イ), ... (ん, ン) is one run applied in one pass; (a, b), (b, c)
// is not, as the second key occurs in the first value; (ab, x), (a, y) is, as "ab" is
// replaced before "a" at each place both occur.
template <typename Char>
std::vector<RuleSegment> PlanRuleSegments(std::span<const Rule<Char>> rules);

// Splits all the rules into consecutive runs that can each be applied in one pass, however
// short (a single rule always can), for a plan that forces one-pass runs.
// Example: (a, b), (b, c) gives two runs of one rule.
template <typename Char>
std::vector<RuleSegment> SplitIntoOnePassRuns(std::span<const Rule<Char>> rules);

// True when all the rules, however few, form one run that can be applied in one pass (see
// RuleSegment::onePass). Example: (な, にゃ), (。, にゃん。) do; (a, b), (b, c) do not.
template <typename Char>
bool FormOneRun(std::span<const Rule<Char>> rules);

// True when key can occur where it shares a unit with an inserted value in any text, or for
// an empty value, where it runs across the place the value was inserted.
// Example: CanOverlap("ab", "xa") and CanOverlap("b", "abc") are true; CanOverlap("ab", "ba")
// is true ("b" then "a" runs on); CanOverlap("ab", "c") is false.
template <typename Char>
bool CanOverlap(std::basic_string_view<Char> key, std::basic_string_view<Char> value);

extern template std::vector<RuleSegment> PlanRuleSegments<char>(std::span<const Rule<char>>);
extern template std::vector<RuleSegment> PlanRuleSegments<char16_t>(
    std::span<const Rule<char16_t>>);
extern template std::vector<RuleSegment> SplitIntoOnePassRuns<char>(std::span<const Rule<char>>);
extern template std::vector<RuleSegment> SplitIntoOnePassRuns<char16_t>(
    std::span<const Rule<char16_t>>);
extern template bool FormOneRun<char>(std::span<const Rule<char>>);
extern template bool FormOneRun<char16_t>(std::span<const Rule<char16_t>>);
extern template bool CanOverlap<char>(std::string_view, std::string_view);
extern template bool CanOverlap<char16_t>(std::u16string_view, std::u16string_view);

}  // namespace vornel::replacement
