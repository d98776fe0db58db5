// The dictionaries shipped in dic/, run through the vornel binary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::RunVornelBinary;
using test_support::TemporaryFolder;
using test_support::VornelOutcome;
using test_support::VornelRun;

// Absolute path of the shipped dic/ folder, built from the compile-time source directory; the
// listing test opens each sample's .dic file here.
const std::filesystem::path kSampleFolder = std::filesystem::path(VORNEL_SOURCE_DIR) / "dic";

// Runs the binary once on text with one dictionary entry and returns its standard output; a
// nonzero exit is recorded as a failure, but the output is still returned, so the caller's
// comparison fails as well.
std::string Convert(const std::string& entry, const std::string& text, bool reverse) {
  // Run from the source tree so that the entry names resolve to the shipped dic/ folder.
  VornelRun run;
  run.workingDirectory = VORNEL_SOURCE_DIR;
  run.standardInput = text;
  std::vector<std::string> arguments{entry};
  // The option goes before the entry, giving for example {"--reverse", "kansuuji"}.
  if (reverse) arguments.insert(arguments.begin(), "--reverse");
  const VornelOutcome outcome = RunVornelBinary(arguments, run);
  EXPECT_EQ(outcome.exitStatus, 0) << entry << ": " << outcome.standardError;
  return outcome.standardOutput;
}

TEST(SampleDictionariesTest, ConvertBothWays) {
  struct Case {
    std::string entry;
    std::string original;
    std::string converted;
    bool reverseGivesOriginal;
  };
  // Each case is converted forward, and converted back only when reverseGivesOriginal is set.
  const Case cases[] = {
      {"hiragana-katakana", "きょうはいい天気ですね。らーめんをたべよう！",
       "キョウハイイ天気デスネ。ラーメンヲタベヨウ！", true},
      {"hiragana-katakana", "ゔぁいおりんを一ヶ月ならう", "ヴァイオリンヲ一ヶ月ナラウ", true},
      {"zenkaku-hankaku", "ＶＯＲＮＥＬ　Ｖｅｒ．１．０（テスト）！＼～",
       "VORNEL Ver.1.0(テスト)!\\~", true},
      {"html-entities", "<a href=\"x\">Tom & Jerry</a>",
       "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&lt;/a&gt;", true},
      {"html-entities", "1 &lt; 2 &amp;&amp; \"&quot;\"",
       "1 &amp;lt; 2 &amp;amp;&amp;amp; &quot;&amp;quot;&quot;", true},
      {"neko", "なにをしているの。なん！", "にゃにをしているのにゃん。にゃんにゃ！", true},
      {"kansuuji", "2026年12月13日", "二〇二六年一二月一三日", true},
      {"kansuuji", "第２０話", "第二〇話", false},  // full-width digits come back half-width
  };
  for (const Case& c : cases) {
    // The entry name labels any mismatch, since several cases share an entry.
    EXPECT_EQ(Convert(c.entry, c.original, false), c.converted) << c.entry;
    if (c.reverseGivesOriginal) {
      EXPECT_EQ(Convert(c.entry, c.converted, true), c.original) << c.entry;
    }
  }
  // This checks the back direction of the one-way case: 第二〇話 reverses to the half-width 第20話, not
  // to 第２０話.
  EXPECT_EQ(Convert("kansuuji", "第二〇話", true), "第20話");
}

TEST(SampleDictionariesTest, EachOpensWithACommentAndIsListed) {
  VornelRun run;
  run.workingDirectory = VORNEL_SOURCE_DIR;
  // One listing serves every sample.
  const VornelOutcome listing = RunVornelBinary({"--list"}, run);
  for (const std::string entry :
       {"hiragana-katakana", "html-entities", "kansuuji", "neko", "zenkaku-hankaku"}) {
    // Each name must appear followed by a line feed.
    EXPECT_THAT(listing.standardOutput, ::testing::HasSubstr(entry + "\n"));
    std::ifstream file(kSampleFolder / (entry + ".dic"));
    std::string firstLine;
    // If the file cannot be opened, the line stays empty, so a missing .dic also fails the check
    // below.
    std::getline(file, firstLine);
    EXPECT_TRUE(firstLine.starts_with("# ")) << entry;
  }
}

TEST(SampleDictionariesTest, TheBrowsersRulesReadThemAlike) {
  // The browser fails on an empty line, so the samples have none. Every line of every sample
  // is compared in tests/browser/engine/sample_dictionaries_test.cpp.
  const std::string text = "ひらがな & <b> ２０２６ なに\r\n";
  for (const std::string entry :
       {"hiragana-katakana", "html-entities", "kansuuji", "neko", "zenkaku-hankaku"}) {
    VornelRun run;
    run.workingDirectory = VORNEL_SOURCE_DIR;
    run.standardInput = text;
    const VornelOutcome browser = RunVornelBinary({"--browser-rules", entry}, run);
    EXPECT_EQ(browser.exitStatus, 0) << entry << ": " << browser.standardError;
    // Both rule sets must give the same output on the same text.
    EXPECT_EQ(browser.standardOutput, Convert(entry, text, false)) << entry;
    // The output must also differ from the input, so that two runs which changed nothing cannot
    // pass.
    EXPECT_NE(browser.standardOutput, text) << entry;
  }
}

}  // namespace
}  // namespace vornel::cli
