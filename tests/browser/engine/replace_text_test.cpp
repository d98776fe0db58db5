/*
 * Tests ReplaceText, which replaces occurrences of find in text from a 1-based start position, up
 * to count of them, under exact comparison (mode 0) or text comparison (mode 1). The cases are
 * checked against a table, and any other mode must throw. ReplaceTextTraced runs the same
 * replacement and records in a ReplaceBufferTrace every length the output buffer takes. Three
 * tests use it to pin the growth rule: with a longer replacement the buffer starts at the text's
 * length plus 32767, and grows by 32767 or by the whole shortfall. With no longer replacement it
 * stays at the text's length.
 */
#include "browser/engine/replace_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/text_codec.h"

namespace vornel::browser {
namespace {

// Builds piece repeated times times; zero or a negative times gives an empty string.
std::u16string Repeat(std::u16string_view piece, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// One row of the table: name labels a failure, and the remaining fields are ReplaceText's
// arguments in call order plus the text it must return.
struct ReplaceCase {
  const char* name;
  std::u16string text, find, replacement;
  // start is 1-based (anything below 1 acts as 1), a negative count means no limit, and compare
  // picks the mode: 0 exact, 1 text.
  std::int32_t start, count, compare;
  std::u16string expected;
};

TEST(ReplaceText, GivesTheResultOfEachCase) {
  const ReplaceCase cases[] = {
      {"every occurrence", u"abcabc", u"b", u"XY", 1, -1, 0, u"aXYcaXYc"},
      {"start copies the prefix", u"abcabc", u"b", u"XY", 3, -1, 0, u"abcaXYc"},
      {"count 1", u"abcabc", u"b", u"XY", 1, 1, 0, u"aXYcabc"},
      {"count 0", u"abcabc", u"b", u"XY", 1, 0, 0, u"abcabc"},
      {"any negative count is no limit", u"abcabc", u"b", u"XY", 1, -7, 0, u"aXYcaXYc"},
      {"empty replacement deletes", u"abcabc", u"b", u"", 1, -1, 0, u"acac"},
      {"match at the very end", u"ab", u"b", u"c", 1, -1, 0, u"ac"},
      {"match at the very start", u"ab", u"a", u"xyz", 1, -1, 0, u"xyzb"},
      {"the whole text", u"ab", u"ab", u"", 1, -1, 0, u""},
      {"find longer than text", u"ab", u"abc", u"x", 1, -1, 0, u"ab"},
      {"find absent", u"abc", u"x", u"y", 1, -1, 0, u"abc"},
      {"empty text", u"", u"a", u"b", 1, -1, 0, u""},
      {"empty find", u"abc", u"", u"x", 1, -1, 0, u"abc"},
      {"start past the end", u"abcabc", u"b", u"XY", 7, -1, 0, u"abcabc"},
      {"start at the last character", u"abcabc", u"c", u"Z", 6, -1, 0, u"abcabZ"},
      {"start 0 is start 1", u"abcabc", u"b", u"XY", 0, -1, 0, u"aXYcaXYc"},
      {"negative start is start 1", u"abcabc", u"a", u"-", -5, -1, 0, u"-bc-bc"},
      {"no overlap, no rescan", u"aaaa", u"aa", u"a", 1, -1, 0, u"aa"},
      {"wide characters", u"日本語の日本", u"日本", u"にほん", 1, -1, 0, u"にほん語のにほん"},
      {"exact comparison keeps case", u"xABCx", u"abc", u"Z", 1, -1, 0, u"xABCx"},
      {"text comparison ignores case", u"xABCx", u"abc", u"Z", 1, -1, 1, u"xZx"},
      {"text comparison with start and count", u"AbcabcABC", u"abc", u"-", 2, 1, 1, u"Abc-ABC"},
      {"text comparison ignores width", u"xＡＢＣx", u"abc", u"Z", 1, -1, 1, u"xZx"},
      {"text comparison ignores kana type", u"カタカナ", u"かな", u"仮名", 1, -1, 1, u"カタ仮名"},
      {"text comparison keeps accents apart", u"café", u"cafe", u"x", 1, -1, 1, u"café"},
      {"text comparison, every occurrence", u"ABCabcAbC", u"abc", u"-", 1, -1, 1, u"---"},
      // A match of another length than find replaces exactly what it matched.
      {"text comparison, longer match", u"a\uFF76\uFF9Eb", u"ガ", u"X", 1, -1, 1, u"aXb"},
      {"text comparison, shorter match", u"aガbc", u"\uFF76\uFF9E", u"X", 1, -1, 1, u"aXbc"},
      // A find that collates to nothing matches nothing: the call returns, nothing is put in.
      {"text comparison, zero width space", u"abc", u"\u200B", u"X", 1, -1, 1, u"abc"},
      {"text comparison, soft hyphen with a count", u"abc", u"\u00AD", u"X", 1, 1, 1, u"abc"},
  };
  for (const ReplaceCase& c : cases) {
    // Both sides are turned into UTF-8 so that EXPECT_EQ compares std::string, which gtest prints
    // as text when a case fails.
    EXPECT_EQ(platform::Utf16ToUtf8(
                  ReplaceText(c.text, c.find, c.replacement, c.start, c.count, c.compare)),
              platform::Utf16ToUtf8(c.expected))
        << c.name;
  }
}

TEST(ReplaceText, RefusesAnUnknownComparisonMode) {
  // Only modes 0 and 1 exist; 2 and -1 must be refused before anything is replaced.
  EXPECT_THROW(ReplaceText(u"abc", u"b", u"x", 1, -1, 2), std::invalid_argument);
  EXPECT_THROW(ReplaceText(u"abc", u"b", u"x", 1, -1, -1), std::invalid_argument);
}

TEST(ReplaceText, GrowsTheBufferOneStepPastTheFirst32767LongerReplacements) {
  // 80000 characters with 40000 "b" to replace, each by "cd", one character longer.
  const std::u16string text = Repeat(u"ab", 40000);
  ReplaceBufferTrace trace;
  const std::u16string result = ReplaceTextTraced(text, u"b", u"cd", 1, -1, 0, trace);
  EXPECT_EQ(result, Repeat(u"acd", 40000));
  // The 32767 spare characters run out after 32767 replacements, and one step more gives 145534,
  // enough for the 120000-character result.
  const std::int64_t first = 80000 + 32767;
  EXPECT_EQ(trace.lengths, (std::vector<std::int64_t>{first, first + 32767}));
}

TEST(ReplaceText, GrowsByTheWholeShortfallForALongStretchWhenTheBufferIsNearlyFull) {
  // 21844 replacements three characters longer than find leave the buffer 7234 characters
  // short of full; the 40000 characters after them need more than one growth step.
  const int occurrences = 21844;
  const int stretch = 40000;
  const std::u16string text = Repeat(u"b", occurrences) + Repeat(u"a", stretch);
  ReplaceBufferTrace trace;
  const std::u16string result = ReplaceTextTraced(text, u"b", u"cccc", 1, -1, 0, trace);
  EXPECT_EQ(result, Repeat(u"cccc", occurrences) + Repeat(u"a", stretch));
  const std::int64_t first = occurrences + stretch + 32767;
  // 21844 × 4 = 87376 characters written once the replacements are done.
  const std::int64_t written = 4LL * occurrences;
  // need = next write position + stretch + replacement length, counted as the rule has it.
  const std::int64_t need = written + 1 + stretch + 4;
  ASSERT_GT(need, first + 32767);
  EXPECT_EQ(trace.lengths, (std::vector<std::int64_t>{first, need}));
}

TEST(ReplaceText, KeepsTheBufferWhenReplacementsAreNoLonger) {
  ReplaceBufferTrace trace;
  EXPECT_EQ(ReplaceTextTraced(Repeat(u"ab", 50000), u"ab", u"x", 1, -1, 0, trace),
            Repeat(u"x", 50000));
  // "ab" by "x" only shrinks the text, so the buffer is made once at the text's length of 100000
  // and never grows.
  EXPECT_EQ(trace.lengths, (std::vector<std::int64_t>{100000}));
}

}  // namespace
}  // namespace vornel::browser
