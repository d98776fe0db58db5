/*
 * Turns a PairList into an ordered list of replacement rules in one of three orders and runs them
 * through replacement::ApplyRules. Forward goes keys to values from the first pair, reverse goes
 * values to keys from the last pair, and the selection order goes values to keys from the first
 * pair. Each public function only picks a direction, an order and whether to pass progress and
 * counts to Convert. When counts are asked for, the engine's per-rule counts are mapped back to
 * pair numbers, so callers see the same index whatever the order.
 */
#include "converter/engine/conversion_orders.h"

#include <algorithm>
#include <vector>

#include "replacement/apply_rules.h"

namespace vornel::converter {
namespace {

enum class Direction { KeysToValues, ValuesToKeys };
enum class PairOrder { FirstPairFirst, LastPairFirst };

// Every order is one sequence of ReplaceAll steps; the engine applies such a sequence with
// exactly the results of the plain loop.
std::vector<replacement::Rule<char>> RulesOf(const PairList& pairs, Direction direction,
                                             PairOrder order) {
  std::vector<replacement::Rule<char>> rules;
  // Count is signed; a negative count reserves nothing, and the loop below then makes no rule.
  rules.reserve(static_cast<std::size_t>(std::max(pairs.Count, 0)));
  for (std::int32_t n = 0; n < pairs.Count; ++n) {
    // Example: with Count 3 and the last pair first, n = 0, 1, 2 picks pairs 2, 1, 0.
    const auto i =
        static_cast<std::size_t>(order == PairOrder::FirstPairFirst ? n : pairs.Count - 1 - n);
    if (direction == Direction::KeysToValues) {
      rules.push_back({pairs.Keys[i], pairs.Values[i]});
    } else {
      // The swap makes the value the text searched for and its key the replacement.
      rules.push_back({pairs.Values[i], pairs.Keys[i]});
    }
  }
  return rules;
}

bool Convert(std::string& text, const PairList& pairs, Direction direction, PairOrder order,
             const replacement::ProgressFn* progress,
             std::vector<std::size_t>* pairCounts = nullptr) {
  const std::vector<replacement::Rule<char>> rules = RulesOf(pairs, direction, order);
  // Without counts the engine runs with its default options.
  if (pairCounts == nullptr) return replacement::ApplyRules<char>(text, rules, progress);

  std::vector<std::size_t> ruleCounts;
  replacement::EngineOptions options;
  // The engine writes its replacement counts into ruleCounts through this option.
  options.replacementCounts = &ruleCounts;
  const bool finished = replacement::ApplyRules<char>(text, rules, progress, options);
  // Rule n is pair n, or pair Count-1-n when the last pair goes first.
  pairCounts->assign(ruleCounts.size(), 0);
  for (std::size_t n = 0; n < ruleCounts.size(); ++n) {
    // The mapping is its own inverse: with 3 rules in last-pair-first order, rule 0's count lands
    // in pairCounts[2] and rule 2's in pairCounts[0].
    const std::size_t pair = order == PairOrder::FirstPairFirst ? n : ruleCounts.size() - 1 - n;
    (*pairCounts)[pair] = ruleCounts[n];
  }
  return finished;
}

}  // namespace

// The rule sets of the three orders are built by the same RulesOf the conversions use, so a caller
// that prepares them gets the same sequence.
std::vector<replacement::Rule<char>> ForwardRules(const PairList& pairs) {
  return RulesOf(pairs, Direction::KeysToValues, PairOrder::FirstPairFirst);
}

std::vector<replacement::Rule<char>> ReverseRules(const PairList& pairs) {
  return RulesOf(pairs, Direction::ValuesToKeys, PairOrder::LastPairFirst);
}

std::vector<replacement::Rule<char>> SelectionRules(const PairList& pairs) {
  return RulesOf(pairs, Direction::ValuesToKeys, PairOrder::FirstPairFirst);
}

void ConvertForward(std::string& text, const PairList& pairs) {
  // The void overloads pass no progress function and drop the flag Convert returns.
  Convert(text, pairs, Direction::KeysToValues, PairOrder::FirstPairFirst, nullptr);
}

void ConvertForward(std::string& text, const PairList& pairs,
                    std::vector<std::size_t>& pairCounts) {
  Convert(text, pairs, Direction::KeysToValues, PairOrder::FirstPairFirst, nullptr, &pairCounts);
}

void ConvertReverse(std::string& text, const PairList& pairs) {
  // Reverse runs the last pair first, so a later pair's value is replaced before an earlier
  // pair's; counts still land on each pair's own index.
  Convert(text, pairs, Direction::ValuesToKeys, PairOrder::LastPairFirst, nullptr);
}

void ConvertReverse(std::string& text, const PairList& pairs,
                    std::vector<std::size_t>& pairCounts) {
  Convert(text, pairs, Direction::ValuesToKeys, PairOrder::LastPairFirst, nullptr, &pairCounts);
}

void ConvertSelectionText(std::string& text, const PairList& pairs) {
  Convert(text, pairs, Direction::ValuesToKeys, PairOrder::FirstPairFirst, nullptr);
}

void ConvertSelectionText(std::string& text, const PairList& pairs,
                          std::vector<std::size_t>& pairCounts) {
  Convert(text, pairs, Direction::ValuesToKeys, PairOrder::FirstPairFirst, nullptr, &pairCounts);
}

bool ConvertForward(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress) {
  return Convert(text, pairs, Direction::KeysToValues, PairOrder::FirstPairFirst, &progress);
}

bool ConvertReverse(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress) {
  return Convert(text, pairs, Direction::ValuesToKeys, PairOrder::LastPairFirst, &progress);
}

bool ConvertSelectionText(std::string& text, const PairList& pairs,
                          const replacement::ProgressFn& progress) {
  return Convert(text, pairs, Direction::ValuesToKeys, PairOrder::FirstPairFirst, &progress);
}

bool ConvertForward(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress, std::vector<std::size_t>& pairCounts) {
  return Convert(text, pairs, Direction::KeysToValues, PairOrder::FirstPairFirst, &progress,
                 &pairCounts);
}

bool ConvertReverse(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress, std::vector<std::size_t>& pairCounts) {
  return Convert(text, pairs, Direction::ValuesToKeys, PairOrder::LastPairFirst, &progress,
                 &pairCounts);
}

bool ConvertSelectionText(std::string& text, const PairList& pairs,
                          const replacement::ProgressFn& progress,
                          std::vector<std::size_t>& pairCounts) {
  return Convert(text, pairs, Direction::ValuesToKeys, PairOrder::FirstPairFirst, &progress,
                 &pairCounts);
}

}  // namespace vornel::converter
