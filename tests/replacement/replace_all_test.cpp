#include "replacement/replace_all.h"

#include <gtest/gtest.h>

#include <string>

namespace vornel::replacement {
namespace {

TEST(ReplaceAllTest, TakesEachOccurrenceOnceLeftmostFirst) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
    std::size_t count;
  };
  const Case cases[] = {
      {"aaaa", "aa", "b", "bb", 2},        {"aaa", "aa", "b", "ba", 1},
      {"abab", "b", "xyz", "axyzaxyz", 2},  // grows: the result is sized by counting
      {"abcabc", "b", "", "acac", 2},      {"ab", "ab", "", "", 1},
      {"a", "a", "aa", "aa", 1},  // what is put in is not searched again
      {"xyz", "q", "r", "xyz", 0},
  };
  std::string spare;
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ReplaceAll<char>(text, c.from, c.to, spare), c.count) << c.text << " " << c.from;
    EXPECT_EQ(text, c.expected) << c.text << " " << c.from;
  }
  // Values that grow the text far past the first guess of its size.
  std::string grown;
  EXPECT_EQ(ReplaceAllInto<char>(std::string(1000, 'a') + "z", "a", "bbbbb", grown), 1000u);
  EXPECT_EQ(grown, std::string(5000, 'b') + "z");
  std::u16string text = u"ねこねこ";
  std::u16string spare16;
  EXPECT_EQ(ReplaceAll<char16_t>(text, u"こ", u"コー", spare16), 2u);
  EXPECT_EQ(text, u"ねコーねコー");
}

TEST(ReplaceAllTest, WritesOverTheTextUnlessValuesGrowAndThenReusesTheSpare) {
  std::string text(1000, 'a');
  std::string spare;
  const char* buffer = text.data();
  EXPECT_EQ(ReplaceAll<char>(text, "b", "c", spare), 0u);
  EXPECT_EQ(text.data(), buffer);
  EXPECT_EQ(ReplaceAll<char>(text, "aa", "b", spare), 500u);
  EXPECT_EQ(text.data(), buffer);  // shrunk where it stands
  EXPECT_EQ(text, std::string(500, 'b'));
  EXPECT_EQ(ReplaceAll<char>(text, "b", "cc", spare), 500u);
  EXPECT_EQ(spare.data(), buffer);  // the old buffer waits for the next rule that grows
  EXPECT_EQ(text, std::string(1000, 'c'));
}

}  // namespace
}  // namespace vornel::replacement
