#include "browser/engine/replace_text.h"

#include <unicode/ucol.h>
#include <unicode/usearch.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace vornel::browser {
namespace {

constexpr std::int64_t kGrowthStep = 32767;

// The collator behind kCompareText, opened once. Secondary strength keeps accents apart but
// lets case, width and kana type differ, as the Japanese locale's text comparison does.
const UCollator* TextCollator() {
  static const std::unique_ptr<UCollator, decltype(&ucol_close)> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open("ja", &status);
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("ICU の照合器を開けません: ") + u_errorName(status));
    }
    ucol_setStrength(opened, UCOL_SECONDARY);
    return std::unique_ptr<UCollator, decltype(&ucol_close)>(opened, &ucol_close);
  }();
  return collator.get();
}

// Finds occurrences of one search string in one text; positions are 1-based, 0 is none.
class Finder {
 public:
  Finder(const std::u16string& text, const std::u16string& find, std::int32_t compare)
      : text_(text), find_(find) {
    if (compare == kCompareText) {
      UErrorCode status = U_ZERO_ERROR;
      search_ = usearch_openFromCollator(find.data(), static_cast<std::int32_t>(find.size()),
                                         text.data(), static_cast<std::int32_t>(text.size()),
                                         const_cast<UCollator*>(TextCollator()), nullptr, &status);
      if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("ICU の検索を開けません: ") + u_errorName(status));
      }
    }
  }
  ~Finder() {
    if (search_ != nullptr) usearch_close(search_);
  }
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;

  std::int64_t FirstAtOrAfter(std::int64_t from) {
    const auto length = static_cast<std::int64_t>(text_.size());
    if (from > length) return 0;
    if (search_ == nullptr) {
      const std::size_t found = text_.find(find_, static_cast<std::size_t>(from - 1));
      return found == std::u16string::npos ? 0 : static_cast<std::int64_t>(found) + 1;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t found =
        usearch_following(search_, static_cast<std::int32_t>(from - 1), &status);
    if (U_FAILURE(status)) {
      throw std::runtime_error(std::string("ICU の検索に失敗しました: ") + u_errorName(status));
    }
    return found == USEARCH_DONE ? 0 : static_cast<std::int64_t>(found) + 1;
  }

  // The length of the occurrence found last. A text comparison can match a stretch of
  // another length than find: "ガ" for "ｶﾞ", or the other way round.
  std::int64_t MatchedLength() const {
    return search_ == nullptr ? static_cast<std::int64_t>(find_.size())
                              : usearch_getMatchedLength(search_);
  }

 private:
  const std::u16string& text_;
  const std::u16string& find_;
  UStringSearch* search_ = nullptr;
};

std::u16string Replace(const std::u16string& text, const std::u16string& find,
                       const std::u16string& replacement, std::int32_t start, std::int32_t count,
                       std::int32_t compare, ReplaceBufferTrace* trace) {
  if (compare != kCompareExact && compare != kCompareText) {
    throw std::invalid_argument("ReplaceText: compare must be 0 or 1, not " +
                                std::to_string(compare));
  }
  const auto textLength = static_cast<std::int64_t>(text.size());
  const auto findLength = static_cast<std::int64_t>(find.size());
  const auto replacementLength = static_cast<std::int64_t>(replacement.size());
  if (textLength == 0 || findLength == 0) return text;

  std::int64_t bufferLength =
      findLength < replacementLength ? textLength + kGrowthStep : textLength;
  if (trace != nullptr) trace->lengths.push_back(bufferLength);
  if (start > textLength) return text;
  const std::int64_t first = std::max<std::int64_t>(start, 1);

  std::u16string buffer(static_cast<std::size_t>(bufferLength), u'\0');
  // Grows the buffer so that it holds need - 1 characters, by at least one growth step.
  auto makeRoomFor = [&](std::int64_t need) {
    if (need <= bufferLength) return;
    bufferLength = need <= bufferLength + kGrowthStep ? bufferLength + kGrowthStep : need;
    buffer.resize(static_cast<std::size_t>(bufferLength), u'\0');
    if (trace != nullptr) trace->lengths.push_back(bufferLength);
  };
  // Copies length characters of text from 1-based position from to buffer position to.
  auto copyText = [&](std::int64_t from, std::int64_t length, std::int64_t to) {
    if (length <= 0) return;
    std::copy_n(text.begin() + (from - 1), length, buffer.begin() + (to - 1));
  };

  copyText(1, first - 1, 1);
  Finder finder(text, find, compare);
  std::int64_t source = first;
  std::int64_t destination = first;
  std::int64_t replaced = 0;
  std::int64_t position = 0;
  do {
    position = finder.FirstAtOrAfter(source);
    if (replaced == count) position = 0;
    // A find that collates to nothing (U+200B, U+00AD) "matches" nowhere at every place;
    // such an empty match is no match, or the search would never move on.
    if (position != 0 && finder.MatchedLength() <= 0) position = 0;
    if (position != 0) {
      const std::int64_t segment = position - source;
      makeRoomFor(destination + segment + replacementLength);
      copyText(source, segment, destination);
      std::copy(replacement.begin(), replacement.end(),
                buffer.begin() + (destination + segment - 1));
      ++replaced;
      destination += segment + replacementLength;
      // Going on after the characters actually matched, not after F of them, so that a
      // shorter match under the text comparison never drops the characters that follow it.
      source = position + finder.MatchedLength();
    } else {
      const std::int64_t segment = std::max<std::int64_t>(textLength - source + 1, 0);
      // The replacement's length is counted although it is not written, as the buffer
      // rule has it; the buffer is merely one step larger than needed then.
      makeRoomFor(destination + segment + replacementLength);
      copyText(source, segment, destination);
      destination += segment - 1;
    }
  } while (position != 0);
  buffer.resize(static_cast<std::size_t>(destination));
  return buffer;
}

}  // namespace

std::u16string ReplaceText(const std::u16string& text, const std::u16string& find,
                           const std::u16string& replacement, std::int32_t start,
                           std::int32_t count, std::int32_t compare) {
  return Replace(text, find, replacement, start, count, compare, nullptr);
}

std::u16string ReplaceTextTraced(const std::u16string& text, const std::u16string& find,
                                 const std::u16string& replacement, std::int32_t start,
                                 std::int32_t count, std::int32_t compare,
                                 ReplaceBufferTrace& trace) {
  trace.lengths.clear();
  return Replace(text, find, replacement, start, count, compare, &trace);
}

}  // namespace vornel::browser
