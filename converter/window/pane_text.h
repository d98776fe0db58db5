#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::converter {

// How converter text (UTF-8, CR LF line breaks) is held in a text pane, and back.
//
// A Qt text document turns every CR, LF and CR LF into a paragraph break (U+2029) and
// also reads U+FDD0/U+FDD1 as frame marks, so storing converter text in a pane as it is
// would lose lone CRs and lone LFs. The pane form keeps every text apart:
//   CR LF      <-> U+2029 (a line break in the pane)
//   lone CR    <-> U+240D (shown as the symbol for carriage return)
//   lone LF    <-> U+240A (shown as the symbol for line feed)
//   U+2029, U+FDD0, U+FDD1, U+240D, U+240A and the escape mark U+FDEF itself are written
//   as U+FDEF followed by a code character ('p', 'b', 'e', U+240D, U+240A, U+FDEF).
// Everything else is kept as it is. PaneToConverterText(ConverterTextToPane(t)) == t for
// every valid UTF-8 text t. Pane texts that a user edited into a form no converter text
// gives (an escape mark without a code) read back with the mark as an ordinary character.
// Example: "a\r\nb\rc" <-> u"a\u2029b\u240Dc".
std::u16string ConverterTextToPane(std::string_view utf8);
std::string PaneToConverterText(std::u16string_view pane);

// The pane positions [start, end) widened so that they neither split an escape nor a
// surrogate pair: start moves back and end moves forward to the nearest whole unit.
struct PaneRange {
  std::size_t start = 0;
  std::size_t end = 0;
};
PaneRange WidenToWholeUnits(std::u16string_view pane, std::size_t start, std::size_t end);

// Where a pane shows the long lines of a pane text cut into pieces, so that no piece is
// longer than `longest` units: the ascending pane positions of soft breaks, line ends on the
// screen that are no part of the text. A line (between U+2029) of up to `longest` units is
// not cut. Each cut lies as late as it can where a line may wrap (after a space, between
// kana...) in the second half of its piece; where there is no such place, as late as it can
// between user-perceived characters (grapheme clusters). No cut splits an escape or a
// surrogate pair; only a single cluster longer than `longest` is cut inside it.
// Example: SoftBreakPositions(u"abcdefg\u2029xy", 3) == {3, 6};
//          SoftBreakPositions(u"abc defgh", 6) == {4}, a cut after "abc ".
std::vector<std::size_t> SoftBreakPositions(std::u16string_view pane, std::size_t longest);

}  // namespace vornel::converter
