#include "converter/window/message_wrapping.h"

#include <gtest/gtest.h>

#include <string>

namespace vornel::converter {
namespace {

// The text with every joiner shown as '|'.
std::u16string Shown(std::u16string_view text) {
  std::u16string shown(JoinWordsForWrapping(text));
  for (char16_t& unit : shown) {
    if (unit == kWordJoiner) unit = u'|';
  }
  return shown;
}

TEST(MessageWrappingTest, JoinsTheCharactersOfEachWordOnly) {
  struct Case {
    const char16_t* text;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"", u""},
      {u"ファイル", u"フ|ァ|イ|ル"},
      {u"データ", u"デ|ー|タ"},
      {u"read only file", u"r|e|a|d o|n|l|y f|i|l|e"},
      // Line breaks, punctuation and path separators stay places to break.
      {u"a\nb。c", u"a\nb。c"},
      {u"/tmp/x.txt", u"/t|m|p/x.t|x|t"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.text), c.shown);
}

TEST(MessageWrappingTest, JapaneseSentencesKeepTheirWordsWhole) {
  const std::u16string shown =
      Shown(u"ファイル「/t/a.txt」を開けませんでした。\n入出力エラーです。");
  // Nothing is lost or moved: removing the joiners gives the text back.
  std::u16string back;
  for (char16_t unit : shown) {
    if (unit != u'|') back.push_back(unit);
  }
  EXPECT_EQ(back, u"ファイル「/t/a.txt」を開けませんでした。\n入出力エラーです。");
  EXPECT_NE(shown.find(u"フ|ァ|イ|ル"), std::u16string::npos);
  EXPECT_NE(shown.find(u"エ|ラ|ー"), std::u16string::npos);
  EXPECT_EQ(shown.find(u"|「"), std::u16string::npos);
  EXPECT_EQ(shown.find(u"|\n"), std::u16string::npos);
}

}  // namespace
}  // namespace vornel::converter
