/*
 * Checks TrackConversion, which applies a rule list to a text and records each TextChange as a
 * pair of byte ranges, one in the source and one in the result. Each case also runs the plain
 * engine on the same input and requires the same result. The changes are then checked through
 * Describe and ExpectUntouchedBytesMatch. Further tests run reverse rules on a long mixed text and
 * stop a run through the progress callback.
 */
#include "converter/engine/conversion_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/engine/conversion_orders.h"
#include "replacement/apply_rules.h"

namespace vornel::converter {
namespace {

// Writes by index from Count, so a new PairList must already hold a slot for every pair.
PairList Pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  PairList list;
  for (const auto& [key, value] : pairs) {
    list.Keys[list.Count] = key;
    list.Values[list.Count] = value;
    ++list.Count;
  }
  return list;
}

// The changes written as "source>result" pieces, e.g. "a>xy|b>".
std::string Describe(std::string_view source, const TrackedConversion& tracked) {
  // A change with an empty result range reads as "b>", and one with an empty source range reads as
  // ">x".
  std::string text;
  for (const TextChange& change : tracked.changes) {
    if (!text.empty()) text += '|';
    text += source.substr(change.sourceBegin, change.sourceEnd - change.sourceBegin);
    text += '>';
    text += std::string_view(tracked.result)
                .substr(change.resultBegin, change.resultEnd - change.resultBegin);
  }
  return text;
}

// Between the changes, the result holds the source's untouched bytes, in order.
void ExpectUntouchedBytesMatch(std::string_view source, const TrackedConversion& tracked) {
  // Walks the gaps between changes on both sides; each gap must have the same length and bytes,
  // and after the last change the two tails must be equal.
  std::size_t source_at = 0, result_at = 0;
  for (const TextChange& change : tracked.changes) {
    // Stops the helper on a length mismatch, because the byte comparison below would then cut
    // unrelated pieces.
    ASSERT_EQ(change.sourceBegin - source_at, change.resultBegin - result_at);
    EXPECT_EQ(source.substr(source_at, change.sourceBegin - source_at),
              std::string_view(tracked.result).substr(result_at, change.resultBegin - result_at));
    source_at = change.sourceEnd;
    result_at = change.resultEnd;
  }
  EXPECT_EQ(source.substr(source_at), std::string_view(tracked.result).substr(result_at));
}

TEST(ConversionChanges, MarksExactlyWhatThePairsPutInAndAgreesWithTheEngine) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string source;
    std::string changes;
  };
  // Chained pairs show as one change. With a→b then b→c, "ab" becomes "cc" and the two adjacent
  // pieces merge into "ab>cc". With a→x then x→"", "cac" becomes "cc" and only the removed a is
  // marked.
  const std::vector<Case> cases = {
      {"nothing matches", {{"x", "y"}}, "abc", ""},
      {"one pair, several places", {{"a", "A"}}, "abca", "a>A|a>A"},
      {"adjacent matches merge", {{"a", "b"}}, "aab", "aa>bb"},
      {"replaced again by a later pair", {{"a", "b"}, {"b", "c"}}, "ab", "ab>cc"},
      {"later key across put-in and untouched text", {{"a", "x"}, {"xb", "Z"}}, "abab", "abab>ZZ"},
      {"part of a value replaced again", {{"a", "xy"}, {"y", "z"}}, "ay", "ay>xzz"},
      {"value to itself still counts", {{"a", "a"}}, "bab", "a>a"},
      {"empty value leaves an empty range", {{"b", ""}}, "abcb", "b>|b>"},
      {"put in, then removed", {{"a", "x"}, {"x", ""}}, "cac", "a>"},
      {"empty key changes nothing", {{"", "x"}, {"a", "b"}}, "a", "a>b"},
      {"keys longer than the text", {{"abcd", "x"}}, "abc", ""},
      {"japanese, chain", {{"か", "カ"}, {"カナ", "仮名"}}, "かなかな", "か>カ|か>カ"},
      {"whole text", {{"abc", "xyz"}}, "abc", "abc>xyz"},
      {"empty text", {{"a", "b"}}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PairList pairs = Pairs(c.pairs);
    std::string engine = c.source;
    std::vector<std::size_t> counts;
    // The engine fills counts with one replacement count per pair; the second run below uses them
    // as the skip list.
    ConvertForward(engine, pairs, counts);

    TrackedConversion tracked;
    // An empty count list skips no rule, and no progress function is passed.
    ASSERT_TRUE(TrackConversion(c.source, ForwardRules(pairs), {}, nullptr, tracked));
    EXPECT_EQ(tracked.result, engine);
    EXPECT_EQ(Describe(c.source, tracked), c.changes);
    ExpectUntouchedBytesMatch(c.source, tracked);

    // Skipping the rules that the engine counted no replacement for changes nothing.
    TrackedConversion skipping;
    // Passing the engine's counts may skip the pairs that counted zero; the result and the changes
    // must stay the same.
    ASSERT_TRUE(TrackConversion(c.source, ForwardRules(pairs), counts, nullptr, skipping));
    EXPECT_EQ(skipping.result, tracked.result);
    EXPECT_EQ(skipping.changes, tracked.changes);
  }
}

TEST(ConversionChanges, FollowsReverseOrderAndAMixOfMatchesOnALongerText) {
  const PairList pairs = Pairs({{"あ", "ア"}, {"い", "イ"}, {"アイ", "愛"}, {"ウ", "う"}});
  std::string source;
  // Every seventh piece, counting from n = 0, is "あいう\r\n", so 72 of the 500 pieces differ from
  // the rest.
  for (int n = 0; n < 500; ++n) source += n % 7 == 0 ? "あいう\r\n" : "ウあxい";
  for (const bool forward : {true, false}) {
    std::string engine = source;
    forward ? ConvertForward(engine, pairs) : ConvertReverse(engine, pairs);
    TrackedConversion tracked;
    ASSERT_TRUE(TrackConversion(source, forward ? ForwardRules(pairs) : ReverseRules(pairs), {},
                                nullptr, tracked));
    EXPECT_EQ(tracked.result, engine);
    EXPECT_FALSE(tracked.changes.empty());
    ExpectUntouchedBytesMatch(source, tracked);
  }
}

TEST(ConversionChanges, StopsWhenProgressSaysSo) {
  const PairList pairs = Pairs({{"a", "b"}, {"b", "c"}});
  std::vector<std::size_t> seen;
  // Receives the index of the rule about to run and the number of rules; returning false at index
  // 1 stops the run before the second rule.
  const ProgressFn stopAtSecond = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 2u);
    seen.push_back(done);
    return done < 1;
  };
  TrackedConversion tracked;
  // The false result, together with seen being {0, 1}, shows the callback runs once per rule until
  // it refuses and is not called after that.
  EXPECT_FALSE(TrackConversion("ab", ForwardRules(pairs), {}, &stopAtSecond, tracked));
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace vornel::converter
