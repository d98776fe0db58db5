// The converter's three orders and the browser's page conversion, run through the rule
// engine, against the plain loops they stand for.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "browser/engine/apply_pairs.h"
#include "browser/engine/replace_text.h"
#include "converter/engine/conversion_orders.h"
#include "tests/replacement/reference_replace.h"

namespace vornel::replacement {
namespace {

using testing::ReferenceReplaceAll;

template <typename Char>
std::basic_string<Char> RandomString(std::mt19937& random, const std::basic_string<Char>& alphabet,
                                     std::size_t maxLength) {
  // The length is drawn from 0 to maxLength inclusive, so with maxLength 3 an empty key comes up
  // about one time in four, and each unit is drawn from alphabet.
  std::basic_string<Char> s(random() % (maxLength + 1), Char{});
  for (Char& unit : s) unit = alphabet[random() % alphabet.size()];
  return s;
}

// Pairs whose keys and values share a two-letter alphabet with the text, so that chains,
// empty keys and empty values are common; texts long enough to span several chunks now and
// then.
converter::PairList RandomPairList(std::mt19937& random, const std::string& alphabet) {
  converter::PairList pairs;
  // Between 0 and 11 pairs, so a list with no pairs at all is also tested.
  pairs.Count = static_cast<std::int32_t>(random() % 12);
  for (std::int32_t i = 0; i < pairs.Count; ++i) {
    pairs.Keys[static_cast<std::size_t>(i)] = RandomString<char>(random, alphabet, 3);
    pairs.Values[static_cast<std::size_t>(i)] = RandomString<char>(random, alphabet, 4);
  }
  return pairs;
}

TEST(ConversionOrdersTest, EachOrderMatchesItsPlainLoop) {
  std::mt19937 random(11);
  // Two letters beside two bytes above ASCII, so keys and texts can hold bytes that are not whole
  // characters.
  const std::string alphabet = "ab\xE3\x81";
  for (int round = 0; round < 300; ++round) {
    const converter::PairList pairs = RandomPairList(random, alphabet);
    // Every tenth round the text may reach 20000 bytes; the other rounds stay at 40 or fewer.
    const std::string text = RandomString<char>(random, alphabet, round % 10 == 0 ? 20000 : 40);
    const auto n = static_cast<std::size_t>(pairs.Count);

    std::string forward = text;
    std::string reverse = text;
    std::string selection = text;
    // Forward replaces each key by its value, first pair to last.
    for (std::size_t i = 0; i < n; ++i)
      ReferenceReplaceAll<char>(forward, pairs.Keys[i], pairs.Values[i]);
    // Reverse replaces each value by its key, last pair to first; the loop counts i down from n,
    // and with n 0 it does not run.
    for (std::size_t i = n; i-- > 0;)
      ReferenceReplaceAll<char>(reverse, pairs.Values[i], pairs.Keys[i]);
    // Selection also replaces values by keys, but first pair to last.
    for (std::size_t i = 0; i < n; ++i)
      ReferenceReplaceAll<char>(selection, pairs.Values[i], pairs.Keys[i]);

    std::string converted = text;
    converter::ConvertForward(converted, pairs);
    ASSERT_EQ(converted, forward) << "forward, round " << round;
    converted = text;
    converter::ConvertReverse(converted, pairs);
    ASSERT_EQ(converted, reverse) << "reverse, round " << round;
    converted = text;
    converter::ConvertSelectionText(converted, pairs);
    ASSERT_EQ(converted, selection) << "selection, round " << round;
  }
}

TEST(ConversionOrdersTest, ProgressOverloadsGiveTheSameResultAndCanStop) {
  converter::PairList pairs;
  pairs.Count = 2;
  pairs.Keys[0] = "a";
  pairs.Values[0] = "b";
  pairs.Keys[1] = "b";
  pairs.Values[1] = "c";
  // Pair 0 turns a into b and pair 1 turns b into c; watch checks that total is the pair count 2
  // and keeps the last done.
  std::size_t lastDone = 0;
  const ProgressFn watch = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 2u);
    lastDone = done;
    return true;
  };
  std::string text = "a";
  EXPECT_TRUE(converter::ConvertForward(text, pairs, watch));
  EXPECT_EQ(text, "c");
  // After both rules have run, done has reached the total of 2.
  EXPECT_EQ(lastDone, 2u);
  text = "c";
  // Reverse runs pair 1 first (c to b), then pair 0 (b to a), giving "a".
  EXPECT_TRUE(converter::ConvertReverse(text, pairs, watch));
  EXPECT_EQ(text, "a");
  text = "c";
  // Selection runs pair 0 first (b to a, finding nothing in "c"), then pair 1 (c to b), giving
  // "b".
  EXPECT_TRUE(converter::ConvertSelectionText(text, pairs, watch));
  EXPECT_EQ(text, "b");

  const ProgressFn stop = [](std::size_t, std::size_t) { return false; };
  text = "a";
  // A progress function that returns false makes the conversion return false.
  EXPECT_FALSE(converter::ConvertForward(text, pairs, stop));
}

TEST(PageConversionEngineTest, ApplyPairsMatchesOneReplaceTextPerPair) {
  std::mt19937 random(12);
  const std::u16string alphabet = u"ab<\u3042";
  for (int round = 0; round < 300; ++round) {
    browser::Pairs pairs;
    pairs.Count = static_cast<std::int32_t>(random() % 12);
    for (std::int32_t i = 0; i < pairs.Count; ++i) {
      pairs.Keys.push_back(RandomString<char16_t>(random, alphabet, 3));
      pairs.Values.push_back(RandomString<char16_t>(random, alphabet, 4));
    }
    const std::u16string html =
        RandomString<char16_t>(random, alphabet, round % 10 == 0 ? 20000 : 40);
    std::u16string expected = html;
    // The expected page is built by passing each pair in order through ReplaceText and keeping the
    // string it returns.
    for (std::int32_t i = 0; i < pairs.Count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      expected = browser::ReplaceText(expected, pairs.Keys[k], pairs.Values[k], 1, -1,
                                      browser::kCompareExact);
    }
    std::u16string converted = html;
    browser::ApplyPairs(converted, pairs);
    ASSERT_EQ(converted, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace vornel::replacement
