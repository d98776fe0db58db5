#pragma once

#include <string>
#include <string_view>

namespace vornel::converter {

// The character that keeps the characters on each side of it on one line (U+2060 WORD
// JOINER); it takes no space.
inline constexpr char16_t kWordJoiner = u'\u2060';

// A message box text that wraps only between words: a WORD JOINER goes between every two
// characters of one word, so that a line break can come only where one word ends and the
// next begins. Words are found as ICU finds them for Japanese (its dictionary splits kana
// and kanji runs into words; Latin words end at spaces and punctuation). Line breaks,
// spaces and punctuation get no joiner, so a long path still wraps at its "/" and ".".
// Example: u"ファイルを開けません" gives u"フ⁠ァ⁠イ⁠ル" "を" "開⁠け" ... (⁠ marks a
// joiner).
std::u16string JoinWordsForWrapping(std::u16string_view text);

}  // namespace vornel::converter
