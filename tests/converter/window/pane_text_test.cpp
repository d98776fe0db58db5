/*
 * Checks how converter text maps to the UTF-16 text a Qt pane holds. CR LF becomes a paragraph
 * separator, lone CR and LF become visible marks, and characters the document would alter are
 * written as U+FDEF followed by a code, so reading the pane back gives the same bytes. The tests
 * also check how positions are widened so that no escape or surrogate pair is split, and where
 * SoftBreakPositions cuts a long line into pieces no longer than a limit.
 */
#include "converter/window/pane_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vornel::converter {
namespace {

// Characters that a Qt document turns into paragraph breaks when it is given them.
bool DocumentWouldChange(char16_t unit) {
  // The two noncharacters are included along with CR and LF; a pane form holding any of these four
  // would not read back exactly.
  return unit == u'\r' || unit == u'\n' || unit == u'\uFDD0' || unit == u'\uFDD1';
}

TEST(PaneTextTest, EveryConverterTextReadsBackUnchanged) {
  const std::string texts[] = {
      "",
      "plain text",
      "a\r\nb\r\n",
      "lone\rcarriage return",
      "lone\nline feed",
      "\r\r\n\n\r\n\r",
      std::string("tab\tbackspace\bnul\0end", 22),
      "\u2029 paragraph separator as a character",
      "\uFDD0\uFDD1 frame marks",
      "\u240D\u240A symbols of CR and LF",
      "\uFDEF escape mark, \uFDEFp, \uFDEF\uFDEF",
      "\u2028 line separator, \u00A0 no-break space",
      "日本語と𠀋(surrogate pair)\r\n",
  };
  for (const std::string& text : texts) {
    const std::u16string pane = ConverterTextToPane(text);
    // Every unit is checked, not only the first, since escapes may appear anywhere in the pane
    // form.
    for (char16_t unit : pane) {
      EXPECT_FALSE(DocumentWouldChange(unit)) << "in the pane form of: " << text;
    }
    EXPECT_EQ(PaneToConverterText(pane), text);
  }
}

TEST(PaneTextTest, LineBreaksBecomePaneLineBreaksAndLoneOnesStayVisible) {
  // A lone CR becomes U+240D and a lone LF U+240A, while a U+2029 in the text itself must be
  // escaped as U+FDEF p so it is not read back as a line break.
  EXPECT_EQ(ConverterTextToPane("a\r\nb\rc\nd"), u"a\u2029b\u240Dc\u240Ad");
  EXPECT_EQ(ConverterTextToPane("\u2029"), u"\uFDEFp");
  EXPECT_EQ(PaneToConverterText(u"x\u2029y"), "x\r\ny");
}

TEST(PaneTextTest, EditedEscapeWithoutCodeReadsAsTheMarkItself) {
  // A U+FDEF with nothing after it, or followed by a letter that is not a code, is kept as the
  // character itself.
  EXPECT_EQ(PaneToConverterText(u"x\uFDEF"), "x\uFDEF");
  EXPECT_EQ(PaneToConverterText(u"\uFDEFz"), "\uFDEFz");
}

TEST(PaneTextTest, LoneSurrogateBecomesReplacementCharacter) {
  EXPECT_EQ(PaneToConverterText(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a\uFFFDb");
  EXPECT_EQ(PaneToConverterText(std::u16string(1, char16_t(0xDC00))), "\uFFFD");
}

TEST(PaneTextTest, SelectionIsWidenedToWholeUnits) {
  // Units: x | FDEF p | y | D840 DC0B | z
  const std::u16string pane = u"x\uFDEFpy\U0002000Bz";
  struct Case {
    std::size_t start, end, wantStart, wantEnd;
  };
  // Units: x is 0, the escape is 1 and 2, y is 3, the pair is 4 and 5, z is 6, and the size is 7.
  // In the last case the start 6 collapses onto the end 2, which lies inside the escape, so both
  // become 1.
  const Case cases[] = {
      {0, 1, 0, 1},   // whole units stay
      {2, 3, 1, 3},   // start inside the escape moves back
      {0, 2, 0, 3},   // end inside the escape moves forward
      {5, 5, 4, 4},   // a caret inside a surrogate pair moves to its start
      {4, 5, 4, 6},   // half a surrogate pair becomes the pair
      {3, 99, 3, 7},  // an end past the text is the text's end
      {6, 2, 1, 1},   // a start past the end collapses onto the end, at its unit's start
  };
  for (const Case& c : cases) {
    const PaneRange range = WidenToWholeUnits(pane, c.start, c.end);
    EXPECT_EQ(range.start, c.wantStart) << c.start << ".." << c.end;
    EXPECT_EQ(range.end, c.wantEnd) << c.start << ".." << c.end;
  }
}

TEST(PaneTextTest, LongLinesAreCutBetweenWholeCharacters) {
  struct Case {
    const char* what;
    std::u16string pane;
    std::size_t longest;
    std::vector<std::size_t> cuts;
  };
  // With limit 6, "abc defgh ijklm" is cut at 4, after the space at 3, because 4 lies in the
  // second half of the piece 0..6; the next piece 4..10 is cut at 10, after the space at 9. In "a
  // bcdefgh" the only place to wrap would give a cut at 2, in the first half, so the cut falls at
  // 6. For the long cluster with limit 3, cuts at 3 and 5 would split a pair, so they move back to
  // 2 and 4.
  const Case cases[] = {
      {"short lines stay whole", u"abc\u2029def\u2029", 3, {}},
      {"every piece as long as it may be", u"abcdefg\u2029xy", 3, {3, 6}},
      {"only the long line is cut", u"ab\u2029abcd\u2029ab", 3, {6}},
      {"where lines may wrap, in the second half", u"abc defgh ijklm", 6, {4, 10}},
      {"between characters without such a place", u"a bcdefgh", 6, {6}},
      {"between kana", u"かなかなかな", 4, {4}},
      {"a combining accent stays with its letter", u"abe\u0301f", 3, {2}},
      {"a surrogate pair stays whole", u"ab\U0002000Bc", 3, {2}},
      {"an escape stays whole", u"ab\uFDEFpc", 3, {2}},
      {"an escaped escape mark before a code", u"a\uFDEF\uFDEF\u240Dbc", 3, {3}},
      {"lone CR and LF marks are characters", u"\u240D\u240A\u240D\u240A", 3, {3}},
      {"one cluster longer than a piece", u"e\u0301\u0301\u0301\u0301\u0301", 4, {4}},
      {"inside a long cluster, a pair stays whole", u"e\u0301\U0001F3FB\U0001F3FB", 3, {2, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoftBreakPositions(c.pane, c.longest), c.cuts) << c.what;
  }
}

TEST(PaneTextTest, CutPiecesGiveBackTheLineAndFitTheLimit) {
  // Every kind of unit a pane holds in a random order, with a line break now and then.
  const std::u16string units[] = {u"a",          u"\u3042",  u"e\u0301",
                                  u"\U0002000B", u"\uFDEFp", u"\uFDEF\uFDEF",
                                  u"\u240D",     u"\u240A",  u" "};
  // A fixed seed makes the random text the same on every run.
  std::minstd_rand random(7);
  std::u16string pane;
  for (int i = 0; i < 5000; ++i) {
    pane += random() % 50 == 0 ? u"\u2029" : units[random() % std::size(units)];
  }
  for (const std::size_t longest : {std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
    const std::vector<std::size_t> cuts = SoftBreakPositions(pane, longest);
    auto next = cuts.begin();
    std::size_t pieceStart = 0;
    // Runs up to and including the text's size, so a cut or line end at the very end is also
    // checked.
    for (std::size_t i = 0; i <= pane.size(); ++i) {
      if (next != cuts.end() && *next == i) {
        EXPECT_LT(pieceStart, i) << "limit " << longest;
        // Every cut leaves a non-empty piece, falls on a whole-unit boundary and ends a piece no
        // longer than the limit.
        EXPECT_EQ(WidenToWholeUnits(pane, i, i).start, i) << "limit " << longest;
        EXPECT_LE(i - pieceStart, longest);
        pieceStart = i;
        ++next;
      }
      // A paragraph separator ends its line; the next piece starts just after it, so the separator
      // does not count toward either piece's length.
      if (i == pane.size() || pane[i] == u'\u2029') {
        EXPECT_LE(i - pieceStart, longest) << "limit " << longest << ", line end " << i;
        pieceStart = i + 1;
      }
    }
    // Any cut left unvisited was out of order or past the text.
    EXPECT_TRUE(next == cuts.end()) << "cuts out of order or past the text, limit " << longest;
  }
}

}  // namespace
}  // namespace vornel::converter
