/*
 * Loads dictionary files through LoadDictionary and checks the pairs it reads, how the list's
 * slots grow, what a failed load does and how CP932 bytes are matched.
 */
#include <gtest/gtest.h>

#include "converter/engine/conversion_orders.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/file_error.h"
#include "tests/support/temporary_folder.h"

namespace vornel::converter {
namespace {

using test_support::TemporaryFolder;
// UTF-8 with the fallback flag set; the CP932 test shows that a file which is not UTF-8 still
// loads with it.
const platform::TextEncoding kUtf8WithFallback{platform::CodePage::Utf8, true};

std::string NumberedPairs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "k" + std::to_string(i) + "\tv" + std::to_string(i) + "\n";
  return text;
}

TEST(LoadDictionary, ReadsPairsInFileOrderSkippingCommentsAndBlankLines) {
  TemporaryFolder folder;
  const auto file =
      folder.Write("d.dic", "# comment\r\none 1\r\n\r\nnoseparator\r\ntwo\t2\x1Athree 3\n");
  PairList pairs;
  LoadDictionary(pairs, file, kUtf8WithFallback);
  ASSERT_EQ(pairs.Count, 2);
  EXPECT_EQ(pairs.Keys[0], "one");
  EXPECT_EQ(pairs.Values[1], "2");
}

TEST(LoadDictionary, GrowsByOneHundredEachTimeCountReachesTheSizeMinusOne) {
  TemporaryFolder folder;
  const struct {
    int pairs;
    std::size_t size;
  } cases[] = {{0, 5000}, {4998, 5000}, {4999, 5099}, {5097, 5099}, {5098, 5198}};
  for (const auto& c : cases) {
    const auto file = folder.Write("d.dic", NumberedPairs(c.pairs));
    PairList pairs;
    LoadDictionary(pairs, file, kUtf8WithFallback);
    EXPECT_EQ(pairs.Count, c.pairs);
    EXPECT_EQ(pairs.Keys.size(), c.size) << c.pairs;
    EXPECT_EQ(pairs.Values.size(), c.size) << c.pairs;
  }
}

TEST(LoadDictionary, OpenFailureKeepsThePreviousPairs) {
  TemporaryFolder folder;
  const auto file = folder.Write("d.dic", "a\tb\n");
  PairList pairs;
  LoadDictionary(pairs, file, kUtf8WithFallback);
  std::filesystem::remove(file);
  // The failed load throws FileError and leaves the earlier pair in place.
  EXPECT_THROW(LoadDictionary(pairs, file, kUtf8WithFallback), platform::FileError);
  ASSERT_EQ(pairs.Count, 1);
  EXPECT_EQ(pairs.Keys[0], "a");
  LoadDictionary(pairs, "", kUtf8WithFallback);  // an empty path changes nothing
  EXPECT_EQ(pairs.Count, 1);
}

TEST(LoadDictionary, Cp932DictionaryNeverMatchesInsideADoubleByteCharacter) {
  TemporaryFolder folder;
  // "\<TAB>yen" in CP932; the text holds ソ (83 5C), whose second byte is a backslash.
  const auto file = folder.Write("d.dic", "\\\tyen\r\n\x83\x5C\t\x82\xBB\r\n");
  PairList pairs;
  LoadDictionary(pairs, file, kUtf8WithFallback);
  ASSERT_EQ(pairs.Count, 2);
  std::string text = "ソ\\";
  // The key "\" must not match the 5C byte inside ソ, so only the lone backslash becomes "yen".
  ConvertForward(text, pairs);
  EXPECT_EQ(text, "そyen");
}

}  // namespace
}  // namespace vornel::converter
