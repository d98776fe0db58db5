#include "batch/batch_conversion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_error.h"
#include "tests/support/temporary_folder.h"

namespace vornel::batch {
namespace {

const platform::TextEncoding kUtf8 = platform::TextEncoding::Exactly(platform::CodePage::Utf8);

class BatchConversionTest : public ::testing::Test {
 protected:
  // "a" -> "b" then, through the second dictionary read in reverse, "b" -> "cc": the chain
  // turns every "a" and "b" of a text into "cc", "x" into "y".
  ChainOptions Chain(bool count = false) const {
    ChainOptions options;
    options.dictionaries = {
        {folder_.Write("first.dic", "a\tb\nx\ty\n").string()},
        {folder_.Write("second.dic", "cc\tb\n").string(), ConversionOrder::Reverse}};
    options.encoding = kUtf8;
    options.countReplacements = count;
    return options;
  }

  std::string ConvertFileWith(const std::string& text, StreamSettings settings,
                              DictionaryChain& chain) {
    const auto file = folder_.Write("in.txt", text);
    std::string out;
    HeldOutput output([&](std::string_view bytes) { out += bytes; }, 1 << 20);
    ConvertFile(file, settings, chain, output);
    output.Finish();
    return out;
  }

  test_support::TemporaryFolder folder_;
};

// Pieces of any size, down to a few bytes that cut lines in many places, give the result of
// the whole text, from a file and from a stream alike, and the counts add up over pieces.
TEST_F(BatchConversionTest, PiecesOfAnySizeGiveTheWholeResult) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 3 == 0 ? "ab x\n" : "bbaa\n";
  DictionaryChain whole(Chain());
  std::string expected = text;
  whole.Apply(expected);
  for (const std::size_t pieceBytes :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
    SCOPED_TRACE(pieceBytes);
    DictionaryChain chain(Chain(true));
    StreamSettings settings{kUtf8, platform::CodePage::Utf8, pieceBytes};
    EXPECT_EQ(ConvertFileWith(text, settings, chain), expected);
    std::istringstream stream(text);
    std::string out;
    HeldOutput output([&](std::string_view bytes) { out += bytes; }, 0);
    ConvertStream(stream, "stdin", settings, chain, output);
    output.Finish();
    EXPECT_EQ(out, expected);
    const auto counts = chain.ReplacementCounts();
    ASSERT_EQ(counts.size(), 3u);  // a -> b, x -> y, then b -> cc
    EXPECT_EQ(counts[0].line, 1u);
    EXPECT_EQ(counts[0].count, 2u * 500);
    EXPECT_EQ(counts[1].count, 2u * 100);
    EXPECT_EQ(counts[2].dictionary, 1u);
    EXPECT_EQ(counts[2].count, 2u * 1000);
  }
}

// Failures name the input and leave what cannot be done undone.
TEST_F(BatchConversionTest, FailuresNameTheInput) {
  DictionaryChain chain(Chain());
  StreamSettings cp932{kUtf8, platform::CodePage::Cp932, 0};
  try {
    ConvertFileWith("a \xF0\x9F\x98\x80\n", cp932, chain);
    FAIL() << "an emoji has no CP932 form";
  } catch (const ConversionError& error) {
    EXPECT_EQ(error.kind(), ConversionError::Kind::OutputUnencodable);
    EXPECT_NE(error.input().find("in.txt"), std::string::npos);
  }
  EXPECT_THROW(ConvertFileWith("a\xFF\n", {kUtf8, platform::CodePage::Utf8, 0}, chain),
               platform::FileError);
  const auto file = folder_.Write("keep.txt", "a\xFF");
  EXPECT_THROW(ConvertFileInPlace(file, kUtf8, {}, chain), platform::FileError);
  EXPECT_EQ(folder_.Read("keep.txt"), "a\xFF");
  ChainOptions missing = Chain();
  missing.dictionaries.push_back({(folder_.path() / "none.dic").string()});
  EXPECT_THROW(DictionaryChain{missing}, platform::FileError);
}

// Two dictionaries of dependent rules (each value the next key), which go through the key
// index, are applied as one list: the same text and counts as one after the other.
TEST_F(BatchConversionTest, DictionariesThroughTheIndexAreOneList) {
  std::string first;
  std::string second;
  std::vector<std::pair<std::string, std::string>> rules;
  for (int i = 0; i < 20; ++i) {
    rules.emplace_back("a" + std::to_string(i) + ";", "a" + std::to_string(i + 1) + ";");
    first += rules.back().first + "\t" + rules.back().second + "\n";
  }
  rules.emplace_back("a20;", "b0;");
  second += "a20;\tb0;\n";
  for (int i = 0; i < 19; ++i) {
    rules.emplace_back("b" + std::to_string(i) + ";", "b" + std::to_string(i + 1) + ";");
    second += rules.back().first + "\t" + rules.back().second + "\n";
  }
  const std::string text = "a0; a5; a20; b3;\nb18; a19;\n";
  std::string expected = text;
  std::vector<std::size_t> expectedCounts;
  for (const auto& [key, value] : rules) {
    std::size_t count = 0;
    for (std::size_t at = expected.find(key); at != std::string::npos;
         at = expected.find(key, at + value.size())) {
      expected.replace(at, key.size(), value);
      ++count;
    }
    expectedCounts.push_back(count);
  }
  ChainOptions options;
  options.dictionaries = {{folder_.Write("first.dic", first).string()},
                          {folder_.Write("second.dic", second).string()}};
  options.encoding = kUtf8;
  options.countReplacements = true;
  options.explain = true;
  DictionaryChain chain(options);
  std::string converted = text;
  chain.Apply(converted);
  EXPECT_EQ(converted, expected);
  EXPECT_NE(chain.PlanDescription().find("as one list"), std::string::npos)
      << chain.PlanDescription();
  std::vector<std::size_t> counts(rules.size(), 0);
  for (const PairCount& count : chain.ReplacementCounts()) {
    counts[count.dictionary * 20 + count.pair] = count.count;
  }
  EXPECT_EQ(counts, expectedCounts);
}

// In place, a file keeps its byte order mark and gets the chain's result.
TEST_F(BatchConversionTest, InPlaceKeepsTheByteOrderMark) {
  DictionaryChain chain(Chain());
  const auto file = folder_.Write("bom.txt",
                                  "\xEF\xBB\xBF"
                                  "ab\r\n");
  ConvertFileInPlace(file, kUtf8, {}, chain);
  EXPECT_EQ(folder_.Read("bom.txt"),
            "\xEF\xBB\xBF"
            "cccc\r\n");
}

}  // namespace
}  // namespace vornel::batch
