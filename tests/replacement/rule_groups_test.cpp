#include "replacement/rule_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "replacement/apply_rules.h"
#include "tests/replacement/reference_replace.h"

namespace vornel::replacement {
namespace {

using testing::ReferenceApply;
using testing::TestPairs;

template <typename Char>
std::vector<Rule<Char>> RulesOf(const TestPairs<Char>& pairs) {
  std::vector<Rule<Char>> rules;
  for (const auto& [from, to] : pairs) rules.push_back({from, to});
  return rules;
}

// Converts text by the pairs under each option set, without and with counting each rule's
// replacements, and checks the text and the counts against the plain loop's. False at the
// first difference (reported as a failure), so that a random test can stop there.
template <typename Char>
bool MatchesThePlainLoop(const std::basic_string<Char>& text, const TestPairs<Char>& pairs,
                         std::initializer_list<EngineOptions> optionSets, const std::string& what) {
  const auto rules = RulesOf(pairs);
  std::vector<std::size_t> expectedCounts;
  const auto expected = ReferenceApply<Char>(text, pairs, &expectedCounts);
  for (EngineOptions options : optionSets) {
    std::basic_string<Char> converted = text;
    ApplyRules<Char>(converted, rules, nullptr, options);
    EXPECT_EQ(converted, expected) << what << ", cut above " << options.splitAboveUnits;
    if (converted != expected) return false;
    // Each rule of a run counts what it would have replaced on its own.
    std::vector<std::size_t> counts;
    options.replacementCounts = &counts;
    converted = text;
    ApplyRules<Char>(converted, rules, nullptr, options);
    EXPECT_EQ(converted, expected) << what << ", counted";
    EXPECT_EQ(counts, expectedCounts) << what;
    if (converted != expected || counts != expectedCounts) return false;
  }
  return true;
}

TEST(CanOverlapTest, EveryShiftThatSharesAUnit) {
  struct Case {
    const char* key;
    const char* value;
    bool overlaps;
  };
  const Case cases[] = {
      {"ab", "xa", true},                      // the key starts where the value ends
      {"ab", "bx", true},                      // the key ends where the value starts
      {"b", "abc", true},                      // inside
      {"abc", "b", true},                      // around
      {"ab", "ba", true},                      // "b" then "a" runs on
      {"ab", "c", false},   {"ab", "", true},  // an empty value joins its neighbours
      {"a", "", false},                        // one unit cannot run across a join
      {"aab", "ab", true},  {"abc", "ca", true},
      {"abc", "xb", false},  // shares a unit, but the key cannot lie around the value
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanOverlap<char>(c.key, c.value), c.overlaps) << c.key << " / " << c.value;
  }
}

TEST(PlanRuleSegmentsTest, FindsRunsThatCannotSeeEachOther) {
  // Hiragana to katakana: no key occurs in another's value nor overlaps another key.
  TestPairs<char> kana;
  for (char32_t c = U'\u3041'; c <= U'\u3093'; ++c) {
    auto utf8 = [](char32_t code) {
      return std::string{static_cast<char>(0xE0 | (code >> 12)),
                         static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (code & 0x3F))};
    };
    kana.emplace_back(utf8(c), utf8(c + 0x60));
  }
  const auto kanaRules = RulesOf(kana);
  const auto plan = PlanRuleSegments<char>(kanaRules);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_TRUE(plan[0].onePass);
  EXPECT_EQ(plan[0].end, kana.size());

  // Each case names two rules that must not share a one-pass run.
  struct Case {
    const char* name;
    TestPairs<char> pairs;
    std::size_t first;
    std::size_t second;
  };
  const Case cases[] = {
      {"a chain: each key is the value before",
       {{"a", "b"},
        {"b", "c"},
        {"c", "d"},
        {"d", "e"},
        {"e", "f"},
        {"f", "g"},
        {"g", "h"},
        {"h", "i"},
        {"i", "j"}},
       0,
       1},
      {"a key that runs into another",
       {{"ab", "1"},
        {"bc", "2"},
        {"de", "3"},
        {"f", "4"},
        {"gh", "5"},
        {"i", "6"},
        {"jk", "7"},
        {"l", "8"},
        {"mn", "9"}},
       0,
       1},
      {"a key inside another past its start",
       {{"abc", "1"},
        {"b", "2"},
        {"de", "3"},
        {"f", "4"},
        {"gh", "5"},
        {"i", "6"},
        {"jk", "7"},
        {"l", "8"},
        {"mn", "9"}},
       0,
       1},
      {"a deletion lets a later key run across the join",
       {{"a", ""},
        {"bc", "1"},
        {"de", "2"},
        {"fg", "3"},
        {"hi", "4"},
        {"jk", "5"},
        {"lm", "6"},
        {"no", "7"},
        {"pq", "8"}},
       0,
       1},
      {"a key that overlaps an earlier key's value",
       {{"1", "ab"},
        {"2", "c"},
        {"3", "d"},
        {"4", "e"},
        {"5", "f"},
        {"6", "g"},
        {"7", "h"},
        {"8", "i"},
        {"9", "j"},
        {"bx", "k"}},
       0,
       9},
  };
  for (const Case& c : cases) {
    const auto rules = RulesOf(c.pairs);
    for (const RuleSegment& segment : PlanRuleSegments<char>(rules)) {
      const bool holdsBoth = segment.begin <= c.first && c.second < segment.end;
      EXPECT_FALSE(segment.onePass && holdsBoth) << c.name;
    }
  }

  // Keys that begin at the same place (one the start of another, or one key twice) can share
  // a run: at such a place the earlier rule's key is the one replaced either way.
  const TestPairs<char> sharedStarts = {{"ab", "1"}, {"a", "2"}, {"cd", "3"},
                                        {"c", "4"},  {"e", "5"}, {"ef", "6"},
                                        {"g", "7"},  {"g", "8"}, {"hij", "9"}};
  const auto sharedPlan = PlanRuleSegments<char>(RulesOf(sharedStarts));
  ASSERT_EQ(sharedPlan.size(), 1u);
  EXPECT_TRUE(sharedPlan[0].onePass);
  EXPECT_TRUE(MatchesThePlainLoop<char>("abacdcefeggghijhi", sharedStarts, {EngineOptions{}},
                                        "shared starts"));
}

// Random dictionaries built to be groupable (keys from one alphabet, values from another) and
// spoiled now and then (a value that holds a key's unit, keys that overlap, empty values), in
// UTF-8 and UTF-16, against the plain loop: the one-pass runs must give its result exactly.
template <typename Char>
void CheckGroupableDictionaries(const std::vector<Char>& keyUnits,
                                const std::vector<Char>& valueUnits, unsigned seed) {
  std::mt19937 random(seed);
  auto pickFrom = [&](const std::vector<Char>& units, std::size_t length) {
    std::basic_string<Char> s(length, Char{});
    for (Char& u : s) u = units[random() % units.size()];
    return s;
  };
  int onePassPlans = 0;
  int inPlacePlans = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<Char> mixed = keyUnits;
    mixed.insert(mixed.end(), valueUnits.begin(), valueUnits.end());
    const std::basic_string<Char> text = pickFrom(mixed, random() % 300);
    TestPairs<Char> pairs;
    std::vector<Char> shuffled = keyUnits;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const std::size_t count = 8 + random() % 8;
    // 0: clean; 1: values that hold a key's unit; 2: empty values; 3: keys that begin alike.
    const int spoil = static_cast<int>(random() % 4);
    // A third of the dictionaries never lengthen the text, which is then converted in place.
    const bool neverLonger = random() % 3 == 0;
    for (std::size_t r = 0; r < count; ++r) {
      // Mostly distinct one-unit keys, which cannot overlap; now and then a longer one.
      std::basic_string<Char> key(1, shuffled[r % shuffled.size()]);
      if (random() % 6 == 0) key += pickFrom(keyUnits, 1);
      if (spoil == 3 && r > 0 && random() % 4 == 0) {
        // An earlier key again, cut short or made longer.
        key = pairs[random() % r].first;
        if (random() % 2 == 0) {
          key += pickFrom(keyUnits, 1);
        } else if (key.size() > 1) {
          key.pop_back();
        }
      }
      std::basic_string<Char> value = pickFrom(valueUnits, random() % 4);
      if (spoil == 1 && random() % 6 == 0) value += keyUnits[random() % keyUnits.size()];
      if (spoil == 2 && random() % 6 == 0) value.clear();
      if (neverLonger && value.size() > key.size()) value.resize(key.size());
      pairs.emplace_back(key, value);
    }
    const auto rules = RulesOf(pairs);
    for (const RuleSegment& segment : PlanRuleSegments<Char>(rules)) {
      onePassPlans += segment.onePass ? 1 : 0;
      inPlacePlans += segment.onePass && neverLonger ? 1 : 0;
    }
    if (!MatchesThePlainLoop<Char>(text, pairs, {EngineOptions{}, EngineOptions{2, true, 2}},
                                   "round " + std::to_string(round))) {
      return;
    }
  }
  // The random keys overlap often enough that many plans have no run, but not all.
  EXPECT_GT(onePassPlans, 20);
  EXPECT_GT(inPlacePlans, 5);
}

// UTF-8 dictionaries of whole characters (one, two, three and four bytes), which the
// one-pass runs look up by character, over texts that also hold stray bytes.
void CheckCharacterKeyedRuns(unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::string> keyCharacters = {"あ", "い", "う", "か", "a", "b", "é", "😀", "一"};
  const std::vector<std::string> valuePieces = {"ア", "x", "\n", "ä"};
  const std::vector<std::string> strayBytes = {"\xE3\x81", "\x82", "\xF0\x9F", "\xC3"};
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  int onePassPlans = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (std::size_t i = random() % 200; i > 0; --i) {
      const auto kind = random() % 10;
      text += kind < 6 ? pick(keyCharacters) : kind < 9 ? pick(valuePieces) : pick(strayBytes);
    }
    TestPairs<char> pairs;
    std::vector<std::string> shuffled = keyCharacters;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (std::size_t r = 0, count = 8 + random() % 2; r < count; ++r) {
      std::string key = shuffled[r % shuffled.size()];
      if (random() % 8 == 0) key += pick(keyCharacters);  // longer keys go to the probe
      std::string value;
      for (std::size_t k = 1 + random() % 2; k > 0; --k) value += pick(valuePieces);
      if (round % 3 == 0) value = key.size() >= 3 ? "ア" : "x";  // never longer: in place
      pairs.emplace_back(key, value);
    }
    const auto rules = RulesOf(pairs);
    for (const RuleSegment& segment : PlanRuleSegments<char>(rules)) {
      onePassPlans += segment.onePass ? 1 : 0;
    }
    if (!MatchesThePlainLoop<char>(text, pairs, {EngineOptions{}, EngineOptions{2, true, 2}},
                                   "round " + std::to_string(round))) {
      return;
    }
  }
  EXPECT_GT(onePassPlans, 50);
}

TEST(PlanRuleSegmentsTest, CharacterKeyedRunsMatchTheReference) {
  CheckCharacterKeyedRuns(33);
}

// A few rules that form one run, too few to be planned as one, are applied in one pass when
// that is faster on the text (timed on a sample): either way, the plain loop's result.
TEST(PlanRuleSegmentsTest, FewRulesOfOneRunMatchTheReferenceOnLargeTexts) {
  const TestPairs<char> cat = {
      {"な", "にゃ"}, {"ナ", "ニャ"}, {"。", "にゃん。"}, {"！", "にゃ！"}};
  const TestPairs<char> shrinking = {
      {"&quot;", "\""}, {"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}};
  // The cat's words back: "にゃ" is the start of two earlier keys.
  const TestPairs<char> catBack = {
      {"にゃ！", "！"}, {"にゃん。", "。"}, {"ニャ", "ナ"}, {"にゃ", "な"}};
  EXPECT_TRUE(FormOneRun<char>(RulesOf(cat)));
  EXPECT_TRUE(FormOneRun<char>(RulesOf(shrinking)));
  EXPECT_TRUE(FormOneRun<char>(RulesOf(catBack)));
  EXPECT_FALSE(FormOneRun<char>(RulesOf(TestPairs<char>{{"a", "b"}, {"b", "c"}})));
  EXPECT_FALSE(FormOneRun<char>(RulesOf(TestPairs<char>{{"ab", "x"}, {"bc", "y"}})));
  std::mt19937 random(41);
  for (const TestPairs<char>& pairs : {cat, shrinking, catBack}) {
    // Keys and little else (where one pass wins), then keys among stray bytes and filler.
    std::vector<std::string> dense = {"\n", "&", "！", "ん"};
    for (const auto& pair : pairs) dense.push_back(pair.first);
    const std::vector<std::string> sparse = {"か", "\xE3\x81", "a", "&", "z", "z", "z", "z"};
    for (const bool isDense : {true, false}) {
      std::string text;
      while (text.size() < (std::size_t{600} << 10)) {
        const bool key = isDense || random() % 10 == 0;
        text += key ? dense[random() % dense.size()] : sparse[random() % sparse.size()];
      }
      MatchesThePlainLoop<char>(text, pairs, {EngineOptions{}, EngineOptions{0, true, SIZE_MAX}},
                                isDense ? "dense" : "sparse");
    }
  }
}

TEST(PlanRuleSegmentsTest, OnePassRunsMatchTheReference) {
  CheckGroupableDictionaries<char>(
      {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', '\xE3', '\x81'},
      {'x', 'y', '\n', '\x82'}, 31);
  CheckGroupableDictionaries<char16_t>(
      {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'\u3042', u'\u3044', u'\u3046', char16_t{0xD800}},
      {u'x', u'\u30A2', char16_t{0xDC00}}, 32);
}

}  // namespace
}  // namespace vornel::replacement
