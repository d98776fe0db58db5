// The sample dictionaries of dic/ under the browser's rules and the converter's: every line of
// every sample converts alike, but for the one line the browser cannot read as the converter
// does (below).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/engine/apply_pairs.h"
#include "browser/engine/dictionary_reader.h"
#include "converter/engine/conversion_orders.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/text_codec.h"

namespace vornel::browser {
namespace {

const std::filesystem::path kSampleFolder = std::filesystem::path(VORNEL_SOURCE_DIR) / "dic";
const platform::TextEncoding kUtf8{platform::CodePage::Utf8, false};

// The browser takes the ideographic space U+3000 for a SPACE, and so for the separator: the
// zenkaku-hankaku line that turns U+3000 into a SPACE has an empty key there and converts
// nothing. No line can give the browser U+3000 as a key.
struct Exception {
  std::string sample;
  std::string key;
};
const Exception kExceptions[] = {{"zenkaku-hankaku.dic", "\u3000"}};

bool IsException(const std::string& sample, const std::string& key) {
  for (const Exception& exception : kExceptions) {
    if (exception.sample == sample && exception.key == key) return true;
  }
  return false;
}

TEST(SampleDictionaries, EveryLineConvertsAlikeUnderBothRules) {
  std::vector<std::string> samples;
  for (const auto& entry : std::filesystem::directory_iterator(kSampleFolder)) {
    if (entry.path().extension() == ".dic") samples.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(samples.size(), 5u);
  int exceptionsMet = 0;
  for (const std::string& sample : samples) {
    converter::PairList converterPairs;
    converter::LoadDictionary(converterPairs, kSampleFolder / sample, kUtf8);
    Pairs browserPairs;
    const auto failure = ReadDictionary(
        kSampleFolder / sample, browserPairs, [] { return true; }, kUtf8);
    ASSERT_FALSE(failure) << failure->reason;
    ASSERT_GT(converterPairs.Count, 0) << sample;

    std::string everyKey;
    for (std::int32_t i = 0; i < converterPairs.Count; ++i) {
      // Each key alone, then all of them in one text, as both programs convert them.
      const std::string& key = converterPairs.Keys[static_cast<std::size_t>(i)];
      everyKey += key + "|";
      std::string byConverter = key;
      converter::ConvertForward(byConverter, converterPairs);
      std::u16string byBrowser = platform::Utf8ToUtf16(key);
      ApplyPairs(byBrowser, browserPairs);
      if (IsException(sample, key)) {
        ++exceptionsMet;
        EXPECT_EQ(platform::Utf16ToUtf8(byBrowser), key) << sample << " line " << i + 1;
        EXPECT_NE(byConverter, key) << sample;
      } else {
        EXPECT_EQ(platform::Utf16ToUtf8(byBrowser), byConverter) << sample << ": " << key;
      }
    }
    std::string byConverter = everyKey;
    converter::ConvertForward(byConverter, converterPairs);
    std::u16string byBrowser = platform::Utf8ToUtf16(everyKey);
    ApplyPairs(byBrowser, browserPairs);
    if (sample != "zenkaku-hankaku.dic") {
      EXPECT_EQ(platform::Utf16ToUtf8(byBrowser), byConverter) << sample;
    }
  }
  EXPECT_EQ(exceptionsMet, 1);
}

}  // namespace
}  // namespace vornel::browser
