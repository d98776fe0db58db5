/*
 * Checks the plain-text helpers without any window: joining opened lines, choosing a file's line
 * break from its first LF, turning pane text back into file bytes, and moving text between the
 * clipboard and a pane.
 */
#include "converter/window/text_mode_text.h"

#include <gtest/gtest.h>

#include "converter/window/clipboard_text.h"

namespace vornel::converter {
namespace {

TEST(TextModeTextTest, OpenedLinesEachEndInCrLf) {
  EXPECT_EQ(JoinOpenedLines({}), "");
  // An empty list gives an empty string; every line, the last included, gets CR+LF, and a CR
  // inside a line is kept as it is.
  EXPECT_EQ(JoinOpenedLines({"a", "", "b\rc"}), "a\r\n\r\nb\rc\r\n");
}

TEST(TextModeTextTest, AFileHasTheLineBreakOfItsFirstLf) {
  struct Case {
    const char* bytes;
    LineBreak lineBreak;
  };
  // Only the first LF decides. In "a\nb\r\n" that LF has no CR before it, so the file is LF. Text
  // with no LF at all, even with lone CRs, is also LF.
  const Case cases[] = {
      {"", LineBreak::Lf},         {"no break", LineBreak::Lf}, {"lone\rcr only\r", LineBreak::Lf},
      {"a\nb\r\n", LineBreak::Lf}, {"\n", LineBreak::Lf},       {"a\r\nb\n", LineBreak::CrLf},
      {"\r\n", LineBreak::CrLf},
  };
  for (const Case& c : cases) EXPECT_EQ(LineBreakOfFile(c.bytes), c.lineBreak) << c.bytes;
}

TEST(TextModeTextTest, SavedTextWritesCrLfAsTheFilesLineBreakAndLoneCrLfAsThemselves) {
  struct Case {
    const char* pane;
    const char* lf;
    const char* crLf;
  };
  // With LF as the file's break, each CR+LF pair becomes LF, so "\r\r\n" gives "\r\n", while a
  // lone CR or LF is kept. With CR+LF the pane text is written unchanged.
  const Case cases[] = {
      {"", "", ""},
      {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
      {"a\nb", "a\nb", "a\nb"},
      {"lone\rcr\r\r\n", "lone\rcr\r\n", "lone\rcr\r\r\n"},
      {"\r\r\n\n", "\r\n\n", "\r\r\n\n"},
      {"no break at end\r", "no break at end\r", "no break at end\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SavedFileText(c.pane, LineBreak::Lf), c.lf) << c.pane;
    EXPECT_EQ(SavedFileText(c.pane, LineBreak::CrLf), c.crLf) << c.pane;
  }
}

TEST(ClipboardTextTest, ForeignLineBreaksBecomeCrLfAndPlainTextHasLf) {
  struct Case {
    const char* foreign;
    const char* pane;
  };
  const Case in[] = {
      {"", ""},
      {"L1\nL2", "L1\r\nL2"},
      {"a\r\nb\rc\n", "a\r\nb\r\nc\r\n"},
      {"\r\r\n\n\r", "\r\n\r\n\r\n\r\n"},
      {"日本語\tタブ", "日本語\tタブ"},
  };
  for (const Case& c : in) EXPECT_EQ(ForeignTextToPaneText(c.foreign), c.pane) << c.foreign;

  // Going out as plain text, only CR+LF pairs shrink to LF; the lone CR and LF stay.
  EXPECT_EQ(PaneTextToPlainText("a\r\nb\rc\nd\r\n"), "a\nb\rc\nd\n");
}

}  // namespace
}  // namespace vornel::converter
