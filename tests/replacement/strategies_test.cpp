// Every strategy the engine can be forced to, in each of the three orders, on UTF-8 and
// UTF-16, with the default sizes and with tiny chunks, blocks and parts, against the plain
// loop of replace-alls, replacement counts included.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "replacement/apply_rules.h"
#include "replacement/conversion_plan.h"
#include "tests/replacement/reference_replace.h"

namespace vornel::replacement {
namespace {

using testing::ReferenceReplaceAll;

enum class Order { Forward, Reverse, Selection };

struct Pair {
  std::string key;
  std::string value;
};

// Texts and pairs are made of these pieces, so that UTF-8 stays whole characters.
const std::vector<std::string> kPieces = {"a", "b", "\n", "\xE3\x81\x82", "\xE3\x81\x84"};

std::string Random(std::mt19937& random, std::size_t pieces, std::size_t most) {
  std::string s;
  for (std::size_t n = random() % (most + 1); s.size() < 4 * most && n-- > 0;) {
    s += kPieces[random() % pieces];
  }
  return s;
}

// Dictionaries that lead the automatic plan to each strategy: random chains over a few
// characters (plain loops, chunks, blocks), one-character cycles (the character map), many
// distinct keys (one pass), repeated multi-character cycles, keys holding a line feed.
std::vector<std::vector<Pair>> Dictionaries() {
  std::vector<std::vector<Pair>> all = {{}};
  std::mt19937 random(25);
  for (int d = 0; d < 40; ++d) {
    std::vector<Pair> pairs(random() % 30);
    const std::size_t pieces = d % 4 == 0 ? 5 : 2 + d % 2;  // line feeds in keys now and then
    for (Pair& pair : pairs) pair = {Random(random, pieces, 3), Random(random, pieces, 4)};
    all.push_back(pairs);
  }
  std::vector<Pair> cycle;
  for (int i = 0; i < 12; ++i) {
    cycle.push_back({"\xE3\x81\x82", "\xE3\x81\x84"});
    cycle.push_back({"\xE3\x81\x84", "b"});
    cycle.push_back({"b", "\xE3\x81\x82"});
  }
  all.push_back(cycle);
  std::vector<Pair> distinct;
  for (char c = 'c'; c <= 'z'; ++c)
    distinct.push_back({std::string(1, c) + "a", "<" + std::string(1, c) + ">"});
  distinct.push_back({"ab", ""});
  all.push_back(distinct);
  std::vector<Pair> longCycle;
  for (int i = 0; i < 20; ++i) {
    longCycle.push_back({"ab", "ba"});
    longCycle.push_back({"ba", "aab"});
  }
  all.push_back(longCycle);
  return all;
}

template <typename Char>
std::basic_string<Char> Units(const std::string& bytes) {
  std::basic_string<Char> units;
  for (const char c : bytes) units.push_back(static_cast<Char>(static_cast<unsigned char>(c)));
  return units;
}

// What the plans of the table used, so that the table is known to reach every strategy and
// every way of converting parts.
struct Reached {
  std::set<Strategy> strategies;
  std::set<PartsForm> partsForms;
};

template <typename Char>
void CheckEveryStrategy(const std::vector<Pair>& pairs, const std::string& text8,
                        const std::string& what, Reached& reached) {
  using String = std::basic_string<Char>;
  std::vector<String> keys;
  std::vector<String> values;
  for (const Pair& pair : pairs) {
    keys.push_back(Units<Char>(pair.key));
    values.push_back(Units<Char>(pair.value));
  }
  const String text = Units<Char>(text8);
  for (const Order order : {Order::Forward, Order::Reverse, Order::Selection}) {
    std::vector<Rule<Char>> rules;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const std::size_t i = order == Order::Reverse ? pairs.size() - 1 - k : k;
      if (order == Order::Forward) {
        rules.push_back({keys[i], values[i]});
      } else {
        rules.push_back({values[i], keys[i]});
      }
    }
    String expected = text;
    std::vector<std::size_t> expectedCounts;
    for (const Rule<Char>& rule : rules) {
      expectedCounts.push_back(ReferenceReplaceAll<Char>(expected, rule.from, rule.to));
    }
    for (const Strategy strategy : {Strategy::Automatic, Strategy::CharacterMap, Strategy::OnePass,
                                    Strategy::PlainLoop, Strategy::LineBlocks, Strategy::Chunks}) {
      for (const bool tiny : {false, true}) {
        EngineOptions options;
        options.strategy = strategy;
        if (tiny) {
          options.chunkUnits = 3;
          options.lineBlockUnits = 4;
          options.splitAboveUnits = 8;
          options.workers = 3;
        }
        const PreparedRules<Char> prepared(rules, options);
        const std::string where = what + ", order " + std::to_string(static_cast<int>(order)) +
                                  ", " + std::string(StrategyName(strategy)) +
                                  (tiny ? ", tiny sizes" : "") + ", units of " +
                                  std::to_string(sizeof(Char));
        const auto plan = ChoosePlan<Char>(prepared, text, false, false, options);
        for (const auto& step : plan.steps) reached.strategies.insert(step.strategy);
        if (plan.parts > 1) reached.partsForms.insert(plan.partsForm);
        String converted = text;
        ApplyRules<Char>(converted, prepared, nullptr, options);
        ASSERT_EQ(converted, expected) << where;
        std::vector<std::size_t> counts;
        options.replacementCounts = &counts;
        converted = text;
        ApplyRules<Char>(converted, prepared, nullptr, options);
        ASSERT_EQ(converted, expected) << where << ", counting";
        ASSERT_EQ(counts, expectedCounts) << where;
        // Reporting progress keeps the work on one thread and rule after rule.
        options.replacementCounts = nullptr;
        const ProgressFn progress = [](std::size_t, std::size_t) { return true; };
        converted = text;
        ApplyRules<Char>(converted, prepared, &progress, options);
        ASSERT_EQ(converted, expected) << where << ", with progress";
      }
    }
  }
}

TEST(StrategiesTest, EveryForcedStrategyMatchesThePlainLoop) {
  std::mt19937 random(7);
  int round = 0;
  Reached reached;
  for (const std::vector<Pair>& pairs : Dictionaries()) {
    const std::string text = Random(random, 5, round % 8 == 0 ? 3000 : 80);
    const std::string what = "dictionary " + std::to_string(round++);
    CheckEveryStrategy<char>(pairs, text, what, reached);
    CheckEveryStrategy<char16_t>(pairs, text, what, reached);
  }
  EXPECT_EQ(reached.strategies.size(), 5u);
  EXPECT_EQ(reached.partsForms.size(), 4u);
}

// The plan names a strategy for every rule, in order, and forcing one shows in it.
TEST(StrategiesTest, PlanCoversEveryRuleAndHonoursTheForcedStrategy) {
  const std::vector<Pair> chain = {{"a", "b"}, {"b", "ab"}, {"ab", "c"}};
  std::vector<Rule<char>> rules;
  for (const Pair& pair : chain) rules.push_back({pair.key, pair.value});
  const std::string text = "ab\nba\n";
  for (const Strategy strategy :
       {Strategy::PlainLoop, Strategy::LineBlocks, Strategy::Chunks, Strategy::OnePass}) {
    EngineOptions options;
    options.strategy = strategy;
    const PreparedRules<char> prepared(rules, options);
    const auto plan = ChoosePlan<char>(prepared, text, false, false, options);
    std::size_t next = 0;
    for (const auto& step : plan.steps) {
      EXPECT_EQ(step.begin, next);
      EXPECT_EQ(step.strategy, strategy) << StrategyName(strategy);
      next = step.end;
    }
    EXPECT_EQ(next, rules.size());
    EXPECT_NE(DescribePlan(plan, text.size()).find(StrategyName(strategy)), std::string::npos);
  }
}

}  // namespace
}  // namespace vornel::replacement
