#include "converter/window/pane_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "platform/text_codec.h"

namespace vornel::converter {
namespace {

constexpr char16_t kParagraphBreak = u'\u2029';
constexpr char16_t kCarriageReturnSymbol = u'\u240D';
constexpr char16_t kLineFeedSymbol = u'\u240A';
constexpr char16_t kEscapeMark = u'\uFDEF';
constexpr char16_t kReplacementCharacter = u'\uFFFD';

// Characters that a Qt document would not keep as themselves, with the code that
// follows the escape mark for each.
struct EscapedCharacter {
  char16_t character;
  char16_t code;
};
constexpr EscapedCharacter kEscaped[] = {
    {kParagraphBreak, u'p'},
    {u'\uFDD0', u'b'},
    {u'\uFDD1', u'e'},
    {kCarriageReturnSymbol, kCarriageReturnSymbol},
    {kLineFeedSymbol, kLineFeedSymbol},
    {kEscapeMark, kEscapeMark},
};

const EscapedCharacter* FindByCharacter(char16_t character) {
  for (const auto& entry : kEscaped) {
    if (entry.character == character) return &entry;
  }
  return nullptr;
}

const EscapedCharacter* FindByCode(char16_t code) {
  for (const auto& entry : kEscaped) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Length in code units of the pane unit that starts at index: an escape, a surrogate
// pair, or one code unit.
std::size_t UnitLength(std::u16string_view pane, std::size_t index) {
  if (index + 1 >= pane.size()) return 1;
  const char16_t first = pane[index];
  const char16_t second = pane[index + 1];
  if (first == kEscapeMark && FindByCode(second) != nullptr) return 2;
  if (IsHighSurrogate(first) && IsLowSurrogate(second)) return 2;
  return 1;
}

// Whether a cut before pane[at] would part an escape mark from its code.
bool SplitsAnEscape(std::u16string_view pane, std::size_t at) {
  if (at == 0 || at >= pane.size() || FindByCode(pane[at]) == nullptr) return false;
  // Escapes pair up from the left: after an odd run of marks, pane[at] is a mark's code.
  std::size_t marks = 0;
  while (marks < at && pane[at - marks - 1] == kEscapeMark) ++marks;
  return marks % 2 == 1;
}

bool SplitsAUnit(std::u16string_view pane, std::size_t at) {
  return SplitsAnEscape(pane, at) ||
         (at > 0 && at < pane.size() && IsHighSurrogate(pane[at - 1]) && IsLowSurrogate(pane[at]));
}

// The last boundary of breaks in (floor, target] that is also a boundary of clusters and
// parts no escape; floor when there is none. Offsets are counted from lineStart, where the
// iterators' text begins.
std::size_t LastCut(icu::BreakIterator& breaks, icu::BreakIterator& clusters,
                    std::u16string_view pane, std::size_t lineStart, std::size_t floor,
                    std::size_t target) {
  std::size_t at = target + 1;
  while (true) {
    const int32_t found = breaks.preceding(static_cast<int32_t>(at - lineStart));
    if (found == icu::BreakIterator::DONE) return floor;
    at = lineStart + static_cast<std::size_t>(found);
    if (at <= floor) return floor;
    if (!SplitsAnEscape(pane, at) && clusters.isBoundary(found)) return at;
  }
}

// Appends the cuts of the line pane[start, end), which is longer than longest.
void CutLongLine(std::u16string_view pane, std::size_t start, std::size_t end, std::size_t longest,
                 icu::BreakIterator& clusters, icu::BreakIterator& lines,
                 std::vector<std::size_t>& cuts) {
  const icu::UnicodeString line(false, pane.data() + start, static_cast<int32_t>(end - start));
  clusters.setText(line);
  lines.setText(line);
  std::size_t piece = start;
  while (end - piece > longest) {
    const std::size_t target = piece + longest;
    // Where a line may wrap (after a space, between kana...) in the piece's second half, else
    // between clusters, else inside one.
    const std::size_t half = piece + longest / 2;
    std::size_t cut = LastCut(lines, clusters, pane, start, half, target);
    if (cut == half) cut = LastCut(clusters, clusters, pane, start, piece, target);
    if (cut == piece) {
      cut = target;
      if (SplitsAUnit(pane, cut)) --cut;
    }
    cuts.push_back(cut);
    piece = cut;
  }
}

}  // namespace

std::u16string ConverterTextToPane(std::string_view utf8) {
  const std::u16string text = platform::Utf8ToUtf16(utf8);
  std::u16string pane;
  pane.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') {
        pane.push_back(kParagraphBreak);
        ++i;
      } else {
        pane.push_back(kCarriageReturnSymbol);
      }
    } else if (unit == u'\n') {
      pane.push_back(kLineFeedSymbol);
    } else if (const EscapedCharacter* escaped = FindByCharacter(unit)) {
      pane.push_back(kEscapeMark);
      pane.push_back(escaped->code);
    } else {
      pane.push_back(unit);
    }
  }
  return pane;
}

std::string PaneToConverterText(std::u16string_view pane) {
  std::u16string text;
  text.reserve(pane.size() + pane.size() / 16);
  for (std::size_t i = 0; i < pane.size(); ++i) {
    const char16_t unit = pane[i];
    if (unit == kParagraphBreak) {
      text += u"\r\n";
    } else if (unit == kCarriageReturnSymbol) {
      text.push_back(u'\r');
    } else if (unit == kLineFeedSymbol) {
      text.push_back(u'\n');
    } else if (unit == kEscapeMark && UnitLength(pane, i) == 2) {
      text.push_back(FindByCode(pane[++i])->character);
    } else if (IsHighSurrogate(unit) && UnitLength(pane, i) == 2) {
      text.push_back(unit);
      text.push_back(pane[++i]);
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // A lone surrogate (pasted from elsewhere) is no character; UTF-8 cannot hold it.
      text.push_back(kReplacementCharacter);
    } else {
      text.push_back(unit);
    }
  }
  return platform::Utf16ToUtf8(text);
}

PaneRange WidenToWholeUnits(std::u16string_view pane, std::size_t start, std::size_t end) {
  end = std::min(end, pane.size());
  start = std::min(start, end);
  PaneRange range{start, end};
  const bool empty = start == end;
  std::size_t index = 0;
  while (index < end) {
    const std::size_t length = UnitLength(pane, index);
    if (index < start && index + length > start) range.start = index;
    if (index < end && index + length > end) range.end = index + length;
    index += length;
  }
  // A caret inside a unit stays a caret, at the unit's start.
  if (empty) range.end = range.start;
  return range;
}

std::vector<std::size_t> SoftBreakPositions(std::u16string_view pane, std::size_t longest) {
  std::vector<std::size_t> cuts;
  longest = std::max<std::size_t>(longest, 2);  // room for any whole unit
  std::unique_ptr<icu::BreakIterator> clusters;
  std::unique_ptr<icu::BreakIterator> lines;
  std::size_t start = 0;
  while (start <= pane.size()) {
    std::size_t end = pane.find(kParagraphBreak, start);
    if (end == std::u16string_view::npos) end = pane.size();
    if (end - start > longest) {
      if (clusters == nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        clusters.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getJapanese(), status));
        lines.reset(icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status)) return cuts;
      }
      CutLongLine(pane, start, end, longest, *clusters, *lines, cuts);
    }
    start = end + 1;
  }
  return cuts;
}

}  // namespace vornel::converter
