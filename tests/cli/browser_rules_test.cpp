// vornel --browser-rules end to end: the dictionary read and applied as the browser's
// Convert reads and applies it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/cli/vornel_folder_test.h"
#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::VornelOutcome;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr const char* kFailureLine = "vornel: エラーによって処理を中断しました。\n";

class BrowserRulesTest : public test_support::VornelFolderTest {};

TEST_F(BrowserRulesTest, ReadsTheDictionaryAsTheBrowserDoes) {
  // SPACE before TAB, no escapes, LF as a line break too, the full-width space as a SPACE.
  folder_.Write("dic/b.dic", "# comment\r\na\tb c\r\nk v\\n\r\np q\n日本\xE3\x80\x80にほん\r\n");
  folder_.Write("dic/astral.dic", "😀 🐱\r\na b\r\n𠮷 吉\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string input, expected;
  };
  const Case cases[] = {
      {{"--browser-rules", "b"}, "a\tb k\n", "c v\\n\n"},
      {{"--browser-rules", "b"}, "p\nq", "q\nq"},
      {{"b", "--browser-rules"}, "日本語", "にほん語"},
      // Characters outside the first plane, two UTF-16 units each, as keys and values.
      {{"--browser-rules", "astral"}, "😀a😀 𠮷", "🐱b🐱 吉"},
      // The converter's reading of the same file splits at the TAB and replaces "\n".
      {{"b"}, "a\tb k\n", "b c\tb v\r\n\n"},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = Run(c.arguments, c.input);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, c.expected) << c.input;
  }
}

// Keys match in the markup too, and each pair works on the result of the one before.
TEST_F(BrowserRulesTest, ConvertsPairAfterPairOverTheWholeText) {
  folder_.Write("dic/chain.dic", "div span\r\na b\r\nb c\r\n");
  folder_.Write("page.html", "<div class=\"a\">ab</div>\r\n");
  const VornelOutcome outcome = Run({"--browser-rules", "chain", "page.html"});
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput, "<spcn clcss=\"c\">cc</spcn>\r\n");
}

TEST_F(BrowserRulesTest, FailsAsTheBrowserFailsAndWritesNothing) {
  folder_.Write("dic/empty-line.dic", "a b\r\n\r\nc d\r\n");
  folder_.Write("dic/two-breaks.dic", "a b\r\nc d\r\n\r\n");
  folder_.Write("dic/no-separator.dic", "a b\r\nabc\r\n");
  folder_.Write("dic/one-break.dic", "a b\r\nc d\r\n");
  folder_.Write("out.txt", "kept");
  struct Case {
    std::string dictionary;
    std::string reason;
  } const cases[] = {
      {"empty-line", "dic/empty-line.dic: 2 行目"},
      {"two-breaks", "dic/two-breaks.dic: 3 行目"},
      {"no-separator", "dic/no-separator.dic: 2 行目"},
      {"missing", "dic/missing.dic: ファイルが見つかりません。"},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome =
        Run({"--browser-rules", "--output", "out.txt", c.dictionary}, "a c");
    EXPECT_EQ(outcome.exitStatus, 1) << c.dictionary;
    EXPECT_THAT(outcome.standardOutput, IsEmpty());
    EXPECT_THAT(outcome.standardError, StartsWith(kFailureLine)) << c.dictionary;
    EXPECT_THAT(outcome.standardError, HasSubstr(c.reason)) << outcome.standardError;
    EXPECT_EQ(folder_.Read("out.txt"), "kept") << c.dictionary;
  }
  const VornelOutcome ok = Run({"--browser-rules", "--output", "out.txt", "one-break"}, "a c");
  EXPECT_EQ(ok.exitStatus, 0) << ok.standardError;
  EXPECT_EQ(folder_.Read("out.txt"), "b d");
}

TEST_F(BrowserRulesTest, ReportsAnInputThatCannotBeReadTheSameWay) {
  folder_.Write("dic/d.dic", "a b\r\n");
  const VornelOutcome outcome = Run({"--browser-rules", "d", "missing.txt"});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardOutput, IsEmpty());
  EXPECT_THAT(outcome.standardError, StartsWith(kFailureLine));
  EXPECT_THAT(outcome.standardError, HasSubstr("missing.txt"));
}

TEST_F(BrowserRulesTest, ReadsACp932DictionaryUnderAUtf8Locale) {
  // "表\u3000ひょう" in CP932: the second byte of 表 is a backslash, 81 40 the full-width space.
  folder_.Write("dic/sjis.dic", "\x95\x5c\x81\x40\x82\xd0\x82\xe5\x82\xa4\r\n");
  const VornelOutcome outcome = Run({"--browser-rules", "sjis"}, "表と表");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput, "ひょうとひょう");
}

TEST(BrowserRulesOption, IsAConversionOrderOfItsOwn) {
  const ParsedCommandLine parsed = ParseCommandLine({"--browser-rules", "kana"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_TRUE(parsed.options->browserRules);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--browser-rules", "--reverse", "kana"},
        std::vector<std::string>{"--selection-order", "--browser-rules", "kana"},
        std::vector<std::string>{"--browser-rules", "--browser-rules", "kana"},
        std::vector<std::string>{"--browser-rules=1", "kana"}}) {
    const ParsedCommandLine refused = ParseCommandLine(arguments);
    EXPECT_FALSE(refused.options) << arguments[0];
    EXPECT_THAT(refused.error, HasSubstr("--browser-rules"));
  }
}

}  // namespace
}  // namespace vornel::cli
