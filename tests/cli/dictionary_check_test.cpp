// vornel --check end to end: a fixture with one of each problem gives exactly those lines,
// under the converter's and the browser's rules, and the samples hold no error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/vornel_folder_test.h"
#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::VornelOutcome;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class DictionaryCheckTest : public test_support::VornelFolderTest {
 protected:
  // English, so that the lines read as "FILE:LINE: error: ..." and "...: warning: ...".
  VornelOutcome Check(std::vector<std::string> arguments, std::string locale = "en_US.UTF-8") {
    arguments.insert(arguments.begin(), "--check");
    return Run(arguments, "", std::move(locale));
  }
};

TEST_F(DictionaryCheckTest, NamesEveryProblemUnderTheConvertersRules) {
  folder_.Write("mine.dic",
                "# comment lines, empty lines and plain pairs are fine\n"  // 1
                "plain\tpair\n"                                            // 2
                "\n"                                                       // 3
                "a\\sb\tx\n"                                               // 4
                "novalue\n"                                                // 5
                "\tnothing\n"                                              // 6
                "key\tv1\n"                                                // 7
                "key\tv2\n"                                                // 8
                "monkey\tape\n"                                            // 9
                "hen\tthe wren\n"                                          // 10
                "wren\tbird\n"                                             // 11
                "cat\tv1\n"                                                // 12
                "bad\t\xFF\n"                                              // 13
                "one\r#two\tthree\n");                                     // 14
  const VornelOutcome outcome = Check({"-e", "utf-8", "mine.dic"});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardError, IsEmpty());
  EXPECT_EQ(outcome.standardOutput,
            "mine.dic:4: warning: escape \\s before the separator: the key is cut where the "
            "separator stood before escapes were replaced, so the key is \"a b\\t\"\n"
            "mine.dic:5: warning: no TAB or SPACE to separate key and value: the line is skipped\n"
            "mine.dic:6: warning: empty key: the pair converts nothing\n"
            "mine.dic:8: warning: key \"key\" is already on line 7: this pair can only match what "
            "earlier values put back\n"
            "mine.dic:9: warning: key \"key\" of line 7 is part of this key and is replaced "
            "before it\n"
            "mine.dic:10: warning: the two programs split this line differently: the converter's "
            "key is \"hen\", the browser's \"hen\\tthe\" (the converter looks for a TAB first, "
            "the browser for a SPACE)\n"
            "mine.dic:10: warning: the value holds key \"wren\" of line 11 and is converted again "
            "(fine if that is meant)\n"
            "mine.dic:12: warning: value \"v1\" is also on line 7: a reverse conversion cannot "
            "tell the two pairs apart\n"
            "mine.dic:13: error: byte 150 is not a utf-8 character\n"
            "mine.dic:14: warning: a lone CR inside the line: a character for the converter, a "
            "line break for the browser\n"
            "mine.dic:14:5: warning: the browser reads this line as a comment, the converter as a "
            "pair\n");
}

TEST_F(DictionaryCheckTest, NamesEveryProblemUnderTheBrowsersRules) {
  folder_.Write("dic/web.dic",
                "# CR LF line breaks\r\n"  // 1
                "div span\r\n"             // 2
                "\r\n"                     // 3
                "nosep\r\n"                // 4
                " x1\r\n"                  // 5
                "a\\sb x\r\n"              // 6: no escapes here, so nothing to say
                "k q\r"                    // 7: a lone CR ends the browser's line here
                "#not a comment\r\n"       // 7, column 5: for the converter, part of line 7
                "#c d\r"                   // 8
                "m s\r\n");                // 8, column 6: for the converter, part of comment 8
  const VornelOutcome outcome = Check({"--browser-rules", "web"});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.standardOutput,
            "dic/web.dic:3: error: empty line: the browser's Convert stops here\n"
            "dic/web.dic:4: error: no SPACE or TAB to separate key and value: the browser's "
            "Convert stops here\n"
            "dic/web.dic:5: warning: empty key: the pair converts nothing\n"
            "dic/web.dic:7: warning: a lone CR inside the line: a character for the converter, a "
            "line break for the browser\n"
            "dic/web.dic:7:5: warning: the browser reads this line as a comment, the converter as "
            "a pair\n"
            "dic/web.dic:8: warning: a lone CR inside the line: a character for the converter, a "
            "line break for the browser\n"
            "dic/web.dic:8:6: warning: the converter reads this line as a comment, the browser as "
            "a pair\n");
}

// What --check says of a line under each reader, and what converting a text with that
// dictionary does: the warning is true exactly when the two readers convert differently.
TEST_F(DictionaryCheckTest, CommentsAndSplitsAgreeWithTheConversionUnderBothReaders) {
  const std::string kSplitWarning = "warning: the two programs split this line differently: ";
  struct Case {
    std::string line;
    std::string input;
    std::string converterOutput;  // of `vornel`
    std::string browserOutput;    // of `vornel --browser-rules`
    std::string warning;          // the same under both readers; empty for none
  };
  const std::vector<Case> cases = {
      // Comment lines are comments for both readers.
      {"# a b", "# a b", "# a b", "# a b", ""},
      {"; a b", "; a b", "; a b", "; a b", ""},
      {"' a b", "' a b", "' a b", "' a b", ""},
      {"#a\tb", "#a", "#a", "#a", ""},
      // The converter looks for a TAB first, the browser for a SPACE (or U+3000) first.
      {"a b\tc", "a b", "c", "b\tc b",
       kSplitWarning + "the converter's key is \"a b\", the browser's \"a\""},
      {"a\tb c", "a\tb", "b c\tb", "c",
       kSplitWarning + "the converter's key is \"a\", the browser's \"a\\tb\""},
      {"a\u3000b\tc", "a\u3000b", "c", "b\tc\u3000b",
       kSplitWarning + "the converter's key is \"a\u3000b\", the browser's \"a\""},
      // Lines both split at the same place.
      {"a b c", "a", "b c", "b c", ""},
      {"a\tb\tc", "a", "b\tc", "b\tc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    folder_.Write("d.dic", c.line + "\n");
    const std::string expected =
        c.warning.empty() ? ""
                          : "d.dic:1: " + c.warning +
                                " (the converter looks for a TAB first, the browser for a SPACE)\n";
    for (const bool browser : {false, true}) {
      std::vector<std::string> rules =
          browser ? std::vector<std::string>{"--browser-rules"} : std::vector<std::string>{};
      std::vector<std::string> check = rules;
      check.push_back("d.dic");
      const VornelOutcome checked = Check(check);
      EXPECT_EQ(checked.exitStatus, 0);
      EXPECT_EQ(checked.standardOutput, expected) << (browser ? "browser" : "converter");
      const VornelOutcome converted = Run(check, c.input, "C.UTF-8");
      EXPECT_EQ(converted.standardOutput, browser ? c.browserOutput : c.converterOutput);
    }
  }
}

// The browser also ends a line at a lone CR; --check still names the line an editor shows
// (lines end at LF) and the column where the browser's line begins within it.
TEST_F(DictionaryCheckTest, AfterALoneCarriageReturnTheEditorsLineAndColumnAreNamed) {
  const std::string kLoneCr =
      "warning: a lone CR inside the line: a character for the converter, a line break for the "
      "browser";
  struct Case {
    std::string text;
    std::string report;  // under --browser-rules
  };
  const std::vector<Case> cases = {
      {"k q\r#x y\nm n\n", "d.dic:1: " + kLoneCr +
                               "\nd.dic:1:5: warning: the browser reads this line as a comment, "
                               "the converter as a pair\n"},
      {"a b\rnosep\nc d\n\n",
       "d.dic:1: " + kLoneCr +
           "\nd.dic:1:5: error: no SPACE or TAB to separate key and value: the browser's "
           "Convert stops here\nd.dic:3: error: empty line: the browser's Convert stops here\n"},
      // Columns count characters: a kana is one, and so is a character beyond U+FFFF.
      {"\u3042 x\r\r\n", "d.dic:1: " + kLoneCr +
                             "\nd.dic:1:5: error: empty line: the browser's Convert stops here\n"},
      {"\U0002000B x\r\r\n",
       "d.dic:1: " + kLoneCr +
           "\nd.dic:1:5: error: empty line: the browser's Convert stops here\n"},
      // CR LF line breaks are counted as one, as editors do.
      {"a b\r\nc d\r\n\r\n", "d.dic:3: error: empty line: the browser's Convert stops here\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    folder_.Write("d.dic", c.text);
    EXPECT_EQ(Check({"--browser-rules", "d.dic"}).standardOutput, c.report);
  }
}

TEST_F(DictionaryCheckTest, BytesTheCodePageCannotReadAreErrorsWithTheirOffset) {
  folder_.Write("cp932.dic", "a\tb\n\x82\xA0\t\x82\xA2\n");  // あ→い in CP932
  // Under a UTF-8 locale the programs read it as CP932: clean.
  VornelOutcome outcome = Check({"cp932.dic"});
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
  EXPECT_THAT(outcome.standardOutput, IsEmpty());
  // Read as UTF-8 every bad line is named, and the browser's reader stops at the first.
  folder_.Write("cp932.dic", "a b\r\n\x82\xA0 x\r\nc d\r\n\x82\xA2 y\r\n");
  outcome = Check({"--dictionary-encoding", "utf-8", "cp932.dic"});
  EXPECT_EQ(outcome.standardOutput,
            "cp932.dic:2: error: byte 6 is not a utf-8 character\n"
            "cp932.dic:4: error: byte 17 is not a utf-8 character\n");
  outcome = Check({"--browser-rules", "--encoding=utf-8", "cp932.dic"});
  EXPECT_EQ(outcome.standardOutput, "cp932.dic:2: error: byte 6 is not a utf-8 character\n");
}

TEST_F(DictionaryCheckTest, ChecksSeveralDictionariesAndNamesOneThatCannotBeOpened) {
  folder_.Write("good.dic", "a\tb\n");
  folder_.Write("dic/warn.dic", "\tx\n");
  const VornelOutcome outcome = Check({"good.dic", "missing.dic", "warn"}, "C.UTF-8");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardOutput, HasSubstr("missing.dic: エラー: "));
  EXPECT_THAT(outcome.standardOutput, HasSubstr("dic/warn.dic:1: 警告: "));
  EXPECT_THAT(outcome.standardOutput, Not(HasSubstr("good.dic")));
  // Warnings alone leave the exit status 0.
  EXPECT_EQ(Check({"warn"}).exitStatus, 0);
}

TEST_F(DictionaryCheckTest, TheSampleDictionariesHoldNoError) {
  const std::filesystem::path samples = std::filesystem::path(VORNEL_SOURCE_DIR) / "dic";
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    for (const std::vector<std::string>& rules :
         {std::vector<std::string>{}, std::vector<std::string>{"--browser-rules"}}) {
      std::vector<std::string> arguments = rules;
      arguments.push_back(entry.path().string());
      const VornelOutcome outcome = Check(arguments);
      EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
      EXPECT_THAT(outcome.standardOutput, Not(HasSubstr(": error: "))) << entry.path();
    }
  }
}

}  // namespace
}  // namespace vornel::cli
