#include "replacement/apply_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "replacement/prepared_rules.h"
#include "tests/replacement/reference_replace.h"

namespace vornel::replacement {
namespace {

using testing::ReferenceApply;
using testing::TestPairs;

template <typename Char>
std::basic_string<Char> Apply(std::basic_string<Char> text, const TestPairs<Char>& pairs,
                              const EngineOptions& options = {}) {
  std::vector<Rule<Char>> rules;
  for (const auto& [from, to] : pairs) rules.push_back({from, to});
  ApplyRules<Char>(text, rules, nullptr, options);
  return text;
}

// With a progress function the rules are applied one after the other over the whole text,
// each over chunks of it, so that a stop leaves the rules done so far.
template <typename Char>
std::basic_string<Char> ApplyReportingProgress(std::basic_string<Char> text,
                                               const TestPairs<Char>& pairs,
                                               std::size_t chunkUnits) {
  std::vector<Rule<Char>> rules;
  for (const auto& [from, to] : pairs) rules.push_back({from, to});
  const ProgressFn progress = [](std::size_t, std::size_t) { return true; };
  ApplyRules<Char>(text, rules, &progress, EngineOptions{chunkUnits});
  return text;
}

struct Example {
  const char* name;
  std::string text;
  TestPairs<char> rules;
  std::string expected;
};

TEST(ApplyRulesTest, SequentialSemantics) {
  const std::vector<Example> examples = {
      {"occurrences never overlap", "aaa", {{"aa", "b"}}, "ba"},
      {"inserted text is not rescanned", "aa", {{"a", "ab"}}, "abab"},
      {"a later rule sees earlier output", "a", {{"a", "b"}, {"b", "c"}}, "c"},
      {"empty from does nothing", "abc", {{"", "x"}}, "abc"},
      {"empty to deletes", "abcabc", {{"b", ""}}, "acac"},
      {"match at the very end", "ab", {{"b", "c"}}, "ac"},
      {"whole text replaced away", "abab", {{"ab", ""}, {"", "z"}}, ""},
      {"no rules", "text", {}, "text"},
      {"empty text", "", {{"a", "b"}}, ""},
  };
  for (const Example& example : examples) {
    for (std::size_t chunkUnits : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
      EXPECT_EQ(Apply<char>(example.text, example.rules, {chunkUnits}), example.expected)
          << example.name << ", chunks of " << chunkUnits;
    }
  }
}

// Random texts and rules over tiny alphabets, so that chains, overlaps, empty keys and values
// and matches across chunk boundaries all happen often; tiny chunks make
// every path of the engine run.
template <typename Char>
void CheckAgainstReference(const std::vector<Char>& alphabet, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](std::size_t maxLength) {
    std::basic_string<Char> s(std::uniform_int_distribution<std::size_t>(0, maxLength)(random),
                              Char{});
    for (Char& unit : s) {
      unit = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    return s;
  };
  // Tiny chunks; every rule on its own; and texts cut in two at a line feed for two threads.
  const EngineOptions optionSets[] = {{1},  {2}, {3},        {5},          {8},
                                      {32}, {0}, {1, false}, {0, true, 2}, {2, false, 2}};
  for (int round = 0; round < 300; ++round) {
    const std::basic_string<Char> text = pick(std::size_t{1} << (round % 9));
    TestPairs<Char> rules(std::uniform_int_distribution<std::size_t>(0, 24)(random));
    for (auto& [from, to] : rules) {
      // Half the keys are cut from the text so that they match.
      if (!text.empty() && random() % 2 == 0) {
        const std::size_t at = random() % text.size();
        from = text.substr(at, 1 + random() % 5);
      } else {
        from = pick(4);
      }
      to = pick(5);
    }
    std::vector<std::size_t> expectedCounts;
    const auto expected = ReferenceApply<Char>(text, rules, &expectedCounts);
    for (EngineOptions options : optionSets) {
      ASSERT_EQ(Apply<Char>(text, rules, options), expected)
          << "round " << round << ", chunks of " << options.chunkUnits << ", one-pass runs "
          << options.onePassRuns << ", cut above " << options.splitAboveUnits;
      // Counting what each rule replaced changes nothing and agrees with the plain loop.
      std::vector<std::size_t> counts;
      options.replacementCounts = &counts;
      ASSERT_EQ(Apply<Char>(text, rules, options), expected) << "round " << round << ", counted";
      ASSERT_EQ(counts, expectedCounts)
          << "round " << round << ", chunks of " << options.chunkUnits;
    }
    for (std::size_t chunkUnits : {std::size_t{1}, std::size_t{0}}) {
      ASSERT_EQ(ApplyReportingProgress<Char>(text, rules, chunkUnits), expected)
          << "round " << round << ", with progress, chunks of " << chunkUnits;
    }
  }
}

TEST(ApplyRulesTest, MatchesReferenceOnBytes) {
  CheckAgainstReference<char>({'a', 'b', 'c', '\n', '\xE3', '\x81'}, 1);
  CheckAgainstReference<char>({'a', 'b'}, 2);
}

TEST(ApplyRulesTest, MatchesReferenceOnUtf16Units) {
  CheckAgainstReference<char16_t>(
      {u'a', u'b', u'\n', u'\u3042', char16_t{0xD800}, char16_t{0xDC00}}, 3);
  CheckAgainstReference<char16_t>({u'a', u'\u3042'}, 4);
}

// Dictionaries that repeat their keys (cycles such as a -> b, b -> c, c -> a over and over,
// and duplicated lines) and hold a few keys far longer than the rest, which rescans leave out:
// the long keys are cut from the text as it stands after the earlier rules, so that they
// match only where those rules changed it.
template <typename Char>
void CheckRepeatedAndLongKeys(const std::vector<Char>& alphabet, unsigned seed) {
  std::mt19937 random(seed);
  auto unit = [&] {
    return alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
  };
  const EngineOptions optionSets[] = {{1}, {3}, {16}, {64}, {0}, {3, true, 2}};
  for (int round = 0; round < 150; ++round) {
    std::basic_string<Char> text(16 + random() % 400, Char{});
    for (Char& u : text) u = unit();
    std::vector<std::basic_string<Char>> pool;
    for (int k = 0; k < 4; ++k) pool.emplace_back(1 + random() % 2, unit());
    TestPairs<Char> rules;
    const std::size_t count = 40 + random() % 60;
    for (std::size_t r = 0; r < count; ++r) {
      if (random() % 40 == 0) {
        const auto sofar = ReferenceApply<Char>(text, rules);
        const std::size_t length = std::min<std::size_t>(sofar.size(), 20 + random() % 40);
        const std::size_t at = random() % (sofar.size() - length + 1);
        rules.emplace_back(sofar.substr(at, length), pool[random() % pool.size()]);
      } else {
        rules.emplace_back(pool[random() % pool.size()], pool[random() % pool.size()]);
      }
    }
    std::vector<std::size_t> expectedCounts;
    const auto expected = ReferenceApply<Char>(text, rules, &expectedCounts);
    for (EngineOptions options : optionSets) {
      ASSERT_EQ(Apply<Char>(text, rules, options), expected)
          << "round " << round << ", chunks of " << options.chunkUnits << ", one-pass runs "
          << options.onePassRuns << ", cut above " << options.splitAboveUnits;
      // Counting what each rule replaced changes nothing and agrees with the plain loop.
      std::vector<std::size_t> counts;
      options.replacementCounts = &counts;
      ASSERT_EQ(Apply<Char>(text, rules, options), expected) << "round " << round << ", counted";
      ASSERT_EQ(counts, expectedCounts)
          << "round " << round << ", chunks of " << options.chunkUnits;
    }
    for (std::size_t chunkUnits : {std::size_t{1}, std::size_t{0}}) {
      ASSERT_EQ(ApplyReportingProgress<Char>(text, rules, chunkUnits), expected)
          << "round " << round << ", with progress, chunks of " << chunkUnits;
    }
  }
}

TEST(ApplyRulesTest, MatchesReferenceWithRepeatedAndLongKeys) {
  CheckRepeatedAndLongKeys<char>({'a', 'b', 'c', '\n'}, 21);
  CheckRepeatedAndLongKeys<char16_t>({u'a', u'b', u'\u3042', u'\n'}, 22);
}

// Dictionaries whose keys are each one character, composed into one character map: cycles,
// repeated keys, values that grow, shrink or vanish, in UTF-16 units, UTF-8 bytes and UTF-8
// code points (values that are not valid UTF-8 must keep the rules apart), on texts that hold
// invalid UTF-8 too.
template <typename Char>
void CheckCharacterDictionaries(const std::vector<std::basic_string<Char>>& keyCharacters,
                                const std::vector<std::basic_string<Char>>& otherPieces,
                                const std::vector<std::basic_string<Char>>& textOnlyPieces,
                                int expectComposed, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::basic_string<Char>> pieces = keyCharacters;
  pieces.insert(pieces.end(), otherPieces.begin(), otherPieces.end());
  std::vector<std::basic_string<Char>> textPieces = pieces;
  textPieces.insert(textPieces.end(), textOnlyPieces.begin(), textOnlyPieces.end());
  auto pickFrom = [&](const std::vector<std::basic_string<Char>>& from, std::size_t count) {
    std::basic_string<Char> s;
    for (std::size_t i = 0; i < count; ++i) s += from[random() % from.size()];
    return s;
  };
  auto pick = [&](std::size_t count) { return pickFrom(pieces, count); };
  int composed = 0;
  for (int round = 0; round < 300; ++round) {
    const std::basic_string<Char> text = pickFrom(textPieces, random() % 200);
    TestPairs<Char> pairs;
    const std::size_t count = 8 + random() % (round % 3 == 0 ? 300 : 20);
    for (std::size_t r = 0; r < count; ++r) {
      const std::size_t valueLength = random() % 4 == 0 ? 0 : 1 + random() % 3;
      pairs.emplace_back(keyCharacters[random() % keyCharacters.size()], pick(valueLength));
    }
    std::vector<Rule<Char>> rules;
    for (const auto& [from, to] : pairs) rules.push_back({from, to});
    composed += PreparedRules<Char>(rules).Composed() != nullptr ? 1 : 0;
    const auto expected = ReferenceApply<Char>(text, pairs);
    for (const EngineOptions& options : {EngineOptions{}, EngineOptions{0, true, 2}}) {
      ASSERT_EQ(Apply<Char>(text, pairs, options), expected)
          << "round " << round << ", cut above " << options.splitAboveUnits;
    }
  }
  // Values that grow without end, or are not valid UTF-8, leave some dictionaries to the
  // rules one by one.
  EXPECT_GE(composed, expectComposed);
}

TEST(ApplyRulesTest, CharacterDictionariesComposeToThePlainLoopsResult) {
  // A value that is not valid UTF-8 could join a neighbour into a key: not composed.
  const std::vector<Rule<char>> joining = {{"a", "\xE3\x81"}, {"\xE3\x81\x82", "x"}};
  EXPECT_EQ(PreparedRules<char>(joining).Composed(), nullptr);
  // Keys of several bytes whose values are shorter, listed twice (as a reversed dictionary of
  // numerals has them): one run in one pass, where the first listing takes every numeral and
  // the second finds nothing left.
  const std::vector<Rule<char>> numerals = {{"一", "1"},  {"二", "2"},  {"三", "3"},  {"四", "4"},
                                            {"五", "5"},  {"一", "１"}, {"二", "２"}, {"三", "３"},
                                            {"四", "４"}, {"五", "５"}};
  const PreparedRules<char> preparedNumerals(numerals);
  ASSERT_EQ(preparedNumerals.Runs().size(), 1u);
  EXPECT_TRUE(preparedNumerals.Runs().front().onePass);
  std::string numbers = "二〇二六年一月、四五";
  ApplyRules<char>(numbers, numerals);
  EXPECT_EQ(numbers, "2〇2六年1月、45");
  CheckCharacterDictionaries<char16_t>({u"a", u"b", u"\u3042", u"\n", {char16_t{0xD800}}},
                                       {u"x", {char16_t{0xDC00}}}, {}, 200, 41);
  // Bytes: every key one byte, even one that is not a character on its own.
  CheckCharacterDictionaries<char>({"a", "b", "\n", "\xE3"}, {"x", "\x81\x82"}, {}, 200, 42);
  // Code points, with ASCII keys beside them; the text holds stray bytes, which values that
  // delete could join into a key; values that are not UTF-8.
  CheckCharacterDictionaries<char>({"a", "\xE3\x81\x82", "\xE3\x81\x84", "\xF0\x9F\x98\x80"},
                                   {"x", "\n"}, {"\xE3\x81", "\x82"}, 120, 43);
  CheckCharacterDictionaries<char>({"a", "\xE3\x81\x82", "\xE3\x81\x84", "\xF0\x9F\x98\x80"},
                                   {"x", "\n", "\xE3\x81"}, {}, 0, 44);
}

// Many lines and rules that grow and shrink the text a lot, so that chunks split, empty and
// gain new boundaries, on a text big enough for many chunks and for the first scan to be
// shared between two threads.
TEST(ApplyRulesTest, MatchesReferenceOnLargeChangingText) {
  std::mt19937 random(7);
  std::string text;
  const char* words[] = {"alpha", "beta", "gamma", "\xE6\xBC\xA2\xE5\xAD\x97", "x", "yz"};
  while (text.size() < 1100000) {
    text += words[random() % 6];
    text += random() % 8 == 0 ? "\r\n" : " ";
  }
  TestPairs<char> rules = {
      {"alpha", "alpha alpha alpha"},
      {"a a", "A"},
      {"beta\r\n", ""},
      {"gamma", "\xE6\xBC\xA2"},
      {"\xBC\xA2", "?"},
      {"x ", ""},
      {"yz", "yzyzyzyzyzyzyzyzyz"},
      {"zy", "Q"},
      {"\r\nalpha", "|"},
      {"nothing here", "never"},
      {"A", "alpha\r\nbeta"},
      {" ", ""},
  };
  const std::string expected = ReferenceApply<char>(text, rules);
  EXPECT_EQ(Apply<char>(text, rules), expected);
  EXPECT_EQ(Apply<char>(text, rules, {300}), expected);
}

// Past about eight thousand keys the index sizes its filter differently.
TEST(ApplyRulesTest, MatchesReferenceWithTensOfThousandsOfRules) {
  std::mt19937 random(11);
  const char* characters[] = {"\xE3\x81\x82",
                              "\xE3\x81\x84",
                              "\xE3\x82\xA2",
                              "\xE6\xBC\xA2",
                              "\xE5\xAD\x97",
                              "a",
                              "b",
                              "\n"};
  auto pick = [&](std::size_t count) {
    std::string s;
    for (std::size_t k = 0; k < count; ++k) s += characters[random() % 8];
    return s;
  };
  const std::string text = pick(6000);
  TestPairs<char> rules(12000);
  for (auto& [from, to] : rules) {
    from = pick(2 + random() % 4);
    to = pick(random() % 3);
  }
  EXPECT_EQ(Apply<char>(text, rules), ReferenceApply<char>(text, rules));
}

TEST(ApplyRulesTest, ReportsProgressAndStopsWhenAsked) {
  const std::vector<Rule<char>> rules = {{"a", "b"}, {"b", "c"}};
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  const ProgressFn record = [&](std::size_t done, std::size_t total) {
    reports.emplace_back(done, total);
    return true;
  };
  std::string text = "a";
  EXPECT_TRUE(ApplyRules<char>(text, rules, &record));
  EXPECT_EQ(text, "c");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(std::size_t{2}, std::size_t{2}));

  const ProgressFn stop = [](std::size_t, std::size_t) { return false; };
  // A new string rather than assigning the literal: GCC 12 warns about a copy it inlines
  // into the old one (-Wrestrict, a false report) in the ThreadSanitizer build.
  text = std::string("a");
  EXPECT_FALSE(ApplyRules<char>(text, rules, &stop));
  EXPECT_EQ(text, "a");
}

}  // namespace
}  // namespace vornel::replacement
