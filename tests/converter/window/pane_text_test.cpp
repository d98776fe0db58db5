#include "converter/window/pane_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vornel::converter {
namespace {

// Characters that a Qt document turns into paragraph breaks when it is given them.
bool DocumentWouldChange(char16_t unit) {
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
    for (char16_t unit : pane) {
      EXPECT_FALSE(DocumentWouldChange(unit)) << "in the pane form of: " << text;
    }
    EXPECT_EQ(PaneToConverterText(pane), text);
  }
}

TEST(PaneTextTest, LineBreaksBecomePaneLineBreaksAndLoneOnesStayVisible) {
  EXPECT_EQ(ConverterTextToPane("a\r\nb\rc\nd"), u"a\u2029b\u240Dc\u240Ad");
  EXPECT_EQ(ConverterTextToPane("\u2029"), u"\uFDEFp");
  EXPECT_EQ(PaneToConverterText(u"x\u2029y"), "x\r\ny");
}

TEST(PaneTextTest, EditedEscapeWithoutCodeReadsAsTheMarkItself) {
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

}  // namespace
}  // namespace vornel::converter
