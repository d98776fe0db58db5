#include "converter/window/text_mode_text.h"

#include <gtest/gtest.h>

namespace vornel::converter {
namespace {

TEST(TextModeTextTest, OpenedLinesEachEndInCrLf) {
  EXPECT_EQ(JoinOpenedLines({}), "");
  EXPECT_EQ(JoinOpenedLines({"a", "", "b\rc"}), "a\r\n\r\nb\rc\r\n");
}

TEST(TextModeTextTest, SavedTextKeepsCrLfAndWritesLoneLfAsCrLf) {
  struct Case {
    const char* pane;
    const char* file;
  };
  const Case cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"lone\rcr\r\r\n", "lone\rcr\r\r\n"},
      {"no break at end", "no break at end"},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedFileText(c.pane), c.file) << c.pane;
}

}  // namespace
}  // namespace vornel::converter
