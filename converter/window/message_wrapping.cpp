/*
 * Splits text into segments with ICU's Japanese word break iterator. Within each segment it puts
 * kWordJoiner between neighbouring word characters, so a line breaker that respects the joiner
 * keeps each word whole. No joiner is added at a segment boundary, so lines may still break there.
 */
#include "converter/window/message_wrapping.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <memory>

namespace vornel::converter {
namespace {

// Only letters and digits make words worth keeping whole; punctuation, spaces and symbols
// stay where a line may break.
bool IsWordCharacter(UChar32 character) {
  // The long vowel mark 'ー' counts as a word character, so a katakana word is not split at it.
  return u_isalnum(character) || u_hasBinaryProperty(character, UCHAR_DIACRITIC) ||
         u_getIntPropertyValue(character, UCHAR_GENERAL_CATEGORY) == U_NON_SPACING_MARK ||
         character == u'ー';
}

}  // namespace

std::u16string JoinWordsForWrapping(std::u16string_view text) {
  // The read-only constructor aliases the caller's buffer without copying it, so text must outlive
  // the iterator.
  const icu::UnicodeString source(false, text.data(), static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(
      icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), status));
  // If the break iterator cannot be created, the text comes back unchanged, with no joiners.
  if (U_FAILURE(status)) return std::u16string(text);
  words->setText(source);

  std::u16string joined;
  joined.reserve(text.size() + text.size() / 2);
  int32_t start = words->first();
  for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
       start = end, end = words->next()) {
    // Reset for each segment, so a joiner never bridges two segments.
    bool previousInWord = false;
    for (int32_t i = start; i < end;) {
      UChar32 character;
      const int32_t at = i;
      // Reads a surrogate pair as one code point without going past end. For example, the segment
      // "ab1" becomes a, joiner, b, joiner, 1.
      U16_NEXT(text.data(), i, end, character);
      const bool inWord = IsWordCharacter(character);
      if (inWord && previousInWord) joined.push_back(kWordJoiner);
      joined.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(i - at)));
      previousInWord = inWord;
    }
  }
  return joined;
}

}  // namespace vornel::converter
