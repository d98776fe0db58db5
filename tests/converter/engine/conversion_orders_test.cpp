/*
 * Checks that ReplaceAll makes a single left-to-right pass, and checks the order in which each
 * conversion applies the pairs. Forward replaces keys by values in file order, reverse replaces
 * values by keys from the last pair back, and selection replaces values by keys in file order.
 */
#include <gtest/gtest.h>

#include "converter/engine/conversion_orders.h"
#include "converter/engine/replace_all.h"

namespace vornel::converter {
namespace {

PairList Pairs(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  PairList list;
  for (const auto& [key, value] : pairs) {
    list.Keys[list.Count] = key;
    list.Values[list.Count] = value;
    ++list.Count;
  }
  return list;
}

// "aaa" with aa→b gives "ba" because a match is not reused, and "aa" with a→ab gives "abab"
// because inserted text is not searched again.
TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlapOrRescan) {
  struct Case {
    std::string text, from, to, expected;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"aa", "a", "ab", "abab"},
      {"abc", "", "x", "abc"},
      {"abcb", "b", "", "ac"},
      {"", "a", "b", ""},
      {"ソ表", "\\", "x", "ソ表"},  // no match inside a character
      {"あいあ", "あ", "ア", "アいア"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
  }
}

TEST(ConversionOrders, ChainsRunInTheirOrder) {
  const PairList chain = Pairs({{"a", "b"}, {"b", "c"}});
  std::string forward = "a", reverse = "c", selection = "c";
  ConvertForward(forward, chain);
  ConvertReverse(reverse, chain);
  ConvertSelectionText(selection, chain);
  EXPECT_EQ(forward, "c");
  EXPECT_EQ(reverse, "a");
  EXPECT_EQ(selection, "b");
}

// An empty key is skipped where keys are searched (forward) but serves as the replacement where
// values are searched, so reverse removes each x; the empty value is the mirror case.
TEST(ConversionOrders, EmptyKeysAndValuesActOnlyInTheDirectionThatSearchesThemNot) {
  const PairList emptyKey = Pairs({{"", "x"}});
  std::string text = "axbx";
  ConvertForward(text, emptyKey);
  EXPECT_EQ(text, "axbx");
  ConvertReverse(text, emptyKey);
  EXPECT_EQ(text, "ab");

  const PairList emptyValue = Pairs({{"x", ""}});
  text = "axbx";
  ConvertSelectionText(text, emptyValue);
  EXPECT_EQ(text, "axbx");
  ConvertForward(text, emptyValue);
  EXPECT_EQ(text, "ab");
}

TEST(ConversionOrders, NoPairsLeaveTheTextAsItIsAndStalePairsAreNeverRead) {
  PairList pairs = Pairs({{"a", "b"}});
  // Count alone limits which pairs are read, so the leftover a→b must not touch "abc".
  pairs.Count = 0;  // entries beyond Count are left over from an earlier load
  std::string text = "abc";
  ConvertForward(text, pairs);
  ConvertReverse(text, pairs);
  ConvertSelectionText(text, pairs);
  EXPECT_EQ(text, "abc");
}

}  // namespace
}  // namespace vornel::converter
