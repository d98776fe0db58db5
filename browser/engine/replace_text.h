#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornel::browser {

// Comparison modes of ReplaceText.
inline constexpr std::int32_t kCompareExact = 0;  // character codes must be equal
inline constexpr std::int32_t kCompareText = 1;   // case-insensitive text comparison

// Returns a copy of text in which occurrences of find are replaced by replacement.
// Positions are 1-based and count 16-bit characters.
// - start: where searching begins; the characters before it are copied unchanged. A start
//   below 1 searches from the beginning, as start 1 does; a start past the end of text
//   returns text unchanged.
// - count: the most occurrences to replace; -1 (or any negative number) means no limit,
//   0 replaces nothing.
// - compare: kCompareExact, or kCompareText, which matches as a Japanese-locale collator
//   that ignores case, character width and kana type (ICU collation, secondary strength),
//   so "ABC" and "ＡＢＣ" are found when searching for "abc". Any other value throws
//   std::invalid_argument.
// Occurrences never overlap; searching goes on after the characters matched (as many as
// find has under kCompareExact; under kCompareText "ガ" matches "ｶﾞ" and the other way
// round). An empty text or an empty find gives an unchanged copy, and so does a find that
// the text comparison matches with nothing at all (such as U+200B alone).
// The result is assembled in one buffer of L characters (L + 32767 when replacement is
// longer than find) that grows by 32767 characters, or by the whole shortfall when that is
// more, and is cut once at the end.
// Example: ReplaceText(u"abcabc", u"b", u"XY", 3, -1, kCompareExact) == u"abcaXYc".
std::u16string ReplaceText(const std::u16string& text, const std::u16string& find,
                           const std::u16string& replacement, std::int32_t start,
                           std::int32_t count, std::int32_t compare);

// The lengths the working buffer had during one ReplaceText call: its first length, then
// its length after each growth. Lets a test see the growth rule at work.
struct ReplaceBufferTrace {
  std::vector<std::int64_t> lengths;
};

// ReplaceText, recording the buffer's lengths in trace (which is cleared first).
std::u16string ReplaceTextTraced(const std::u16string& text, const std::u16string& find,
                                 const std::u16string& replacement, std::int32_t start,
                                 std::int32_t count, std::int32_t compare,
                                 ReplaceBufferTrace& trace);

}  // namespace vornel::browser
