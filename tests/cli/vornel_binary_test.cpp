// The vornel binary end to end: a temporary working directory with its own dic/ folder.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/vornel_folder_test.h"
#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::RunVornelBinary;
using test_support::VornelOutcome;
using test_support::VornelRun;

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class VornelBinaryTest : public test_support::VornelFolderTest {
 protected:
  // A run that must fail with status 1, print only a message naming every given part, and
  // write nothing to standard output.
  void ExpectFailure(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& messageParts, std::string standardInput = "") {
    const VornelOutcome outcome = Run(arguments, std::move(standardInput));
    EXPECT_EQ(outcome.exitStatus, 1) << outcome.standardError;
    EXPECT_THAT(outcome.standardOutput, IsEmpty());
    EXPECT_THAT(outcome.standardError, StartsWith("vornel: "));
    for (const std::string& part : messageParts) {
      EXPECT_THAT(outcome.standardError, HasSubstr(part));
    }
  }
};

// The chain (a, b), (b, c) and other pair interactions, in each order, through stdin.
TEST_F(VornelBinaryTest, ConvertsInEachOrder) {
  folder_.Write("dic/chain.dic", "a\tb\nb\tc\n");
  folder_.Write("dic/overlap.dic", "aa\tb\n");
  folder_.Write("dic/grow.dic", "a\tab\n");
  folder_.Write("dic/empty-sides.dic", "\tx\ny\t\n");
  folder_.Write("dic/comments.dic", "# a\tz\n; a\tz\n' a\tz\n\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {{"chain"}, "a", "c"},
      {{"--reverse", "chain"}, "c", "a"},
      {{"--selection-order", "chain"}, "c", "b"},
      {{"chain", "--reverse"}, "c", "a"},  // options may follow the dictionary
      {{"overlap"}, "aaa", "ba"},
      {{"grow"}, "aa", "abab"},
      {{"empty-sides"}, "xyxy", "xx"},               // empty key: nothing; empty value: delete
      {{"--reverse", "empty-sides"}, "xyxy", "yy"},  // value x to the empty key: deleted
      {{"--selection-order", "empty-sides"}, "xyxy", "yy"},
      {{"comments"}, "a", "a"},
      {{"chain"}, "", ""},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = Run(c.arguments, c.input);
    EXPECT_EQ(outcome.exitStatus, 0) << c.arguments.front() << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, c.expected) << c.arguments.front() << " on " << c.input;
    EXPECT_THAT(outcome.standardError, IsEmpty());
  }
}

// How dictionary lines are read, seen through a conversion in each order. With one pair
// the two value-to-key orders agree.
TEST_F(VornelBinaryTest, ReadsDictionaryLinesAsTheConverterDoes) {
  struct Case {
    std::string_view line;
    std::string input;
    std::string forward;
    std::string valueToKey;  // --reverse and --selection-order on the same input
  };
  const Case cases[] = {
      {"key value\n", "key value", "value value", "key key"},
      {"a b c\n", "a b c", "b c b c", "a a"},     // first SPACE splits
      {"a b\tc\n", "a b c", "c c", "a b a b"},    // a TAB wins wherever it stands
      {"\tx\n", "x-x", "x-x", "-"},               // empty key
      {"y\t\r\n", "xyx", "xx", "xyx"},            // empty value; CR before LF dropped
      {"k\ta\\tb\\nc\n", "k", "a\tb\r\nc", "k"},  // escapes in the value
      {"a\\sb\tc\n", "a b\tc", "c", "a b\tc"},    // cut at the index found before escapes
      {" #x y\n", "1#x y2", "1#x y2", "12"},      // leading SPACE: not a comment
      {"\\'q\tz\n", "'q\tz", "z", "'q\tz"},       // \' at the start: not a comment
      {"'q\tz\n#q\tz\n;q\tz\n", "q", "q", "q"},   // comments
      {"a\rb\tc", "a\rb", "c", "a\rb"},           // lone CR is a character; no final LF
      {"q\tz\n\x1a"
       "a\tb\n",
       "qa", "za", "qa"},  // 0x1A ends the file
      {"", "text", "text", "text"},
  };
  for (const Case& c : cases) {
    folder_.Write("dic/case.dic", c.line);
    const std::string where = "line \"" + std::string(c.line) + "\"";
    EXPECT_EQ(Run({"case"}, c.input).standardOutput, c.forward) << where;
    EXPECT_EQ(Run({"--reverse", "case"}, c.input).standardOutput, c.valueToKey) << where;
    EXPECT_EQ(Run({"--selection-order", "case"}, c.input).standardOutput, c.valueToKey) << where;
  }
}

TEST_F(VornelBinaryTest, ReadsDictionariesPastTheInitialCapacity) {
  std::string dictionary;
  for (int i = 0; i < 6000; ++i) {
    dictionary += "[" + std::to_string(i) + "]\t(" + std::to_string(i) + ")\n";
  }
  folder_.Write("dic/big.dic", dictionary);
  const VornelOutcome outcome = Run({"big"}, "[0][4998][4999][5999]");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput, "(0)(4998)(4999)(5999)");
}

// Large dictionaries keep their tables in memory of their own for the run (the first in a
// huge page, the next past it): a chain of two converts as applying them in turn does.
TEST_F(VornelBinaryTest, ChainsLargeDictionaries) {
  std::string first;
  std::string second;
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i);
    first += "[" + n + "]\t(" + n + ")\n";
    second += "(" + n + ")\t<" + n + ">\n";
  }
  folder_.Write("dic/first.dic", first);
  folder_.Write("dic/second.dic", second);
  const std::string input = "[0][4999][5999]x[123]";
  const VornelOutcome chained = Run({"-d", "first", "-d", "second"}, input);
  EXPECT_EQ(chained.exitStatus, 0) << chained.standardError;
  EXPECT_EQ(chained.standardOutput, "<0><4999><5999>x<123>");
  const VornelOutcome back =
      Run({"-r", "-d", "second", "-r", "-d", "first"}, chained.standardOutput);
  EXPECT_EQ(back.standardOutput, input);
}

TEST_F(VornelBinaryTest, ConvertsLargeInputsWhole) {
  folder_.Write("dic/kana.dic", "か\tカ\n");
  std::string input;
  std::string expected;
  for (int i = 0; input.size() < (std::size_t{3} << 20); ++i) {
    input += "かな" + std::to_string(i) + "\r\n";
    expected += "カな" + std::to_string(i) + "\r\n";
  }
  folder_.Write("large.txt", input);
  for (const auto& [arguments, standardInput] :
       {std::pair<std::vector<std::string>, std::string>{{"kana"}, input},
        {{"kana", "large.txt"}, ""}}) {
    const VornelOutcome outcome = Run(arguments, standardInput);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_TRUE(outcome.standardOutput == expected) << outcome.standardOutput.size();
  }
}

TEST_F(VornelBinaryTest, KeepsLineBreaksAndInsertsEscapedOnes) {
  folder_.Write("dic/break.dic", "。\t。\\n\n");
  const std::string input =
      "a。b\r\nc\rd\ne\x1a"
      "f";
  const VornelOutcome outcome = Run({"break"}, input);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.standardOutput,
            "a。\r\nb\r\nc\rd\ne\x1a"
            "f");
}

TEST_F(VornelBinaryTest, ConvertsEachFileOnItsOwnInOrder) {
  // Each file on its own: the key "ab" spans the two inputs but matches in neither.
  folder_.Write("dic/ab.dic", "ab\tX\nc\tY\n");
  folder_.Write("one.txt", "cca");
  folder_.Write("two.txt", "bab");
  const VornelOutcome outcome = Run({"ab", "one.txt", "-", "two.txt"}, "abc");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput,
            "YYa"
            "XY"
            "bX");
}

// DICTIONARY is a path when it contains "/" or ends in ".dic" (any case), else an entry.
TEST_F(VornelBinaryTest, TellsPathsFromEntries) {
  folder_.Write("dic/kana.dic", "x\tentry\n");
  folder_.Write("dic/Mixed.DIC", "x\tmixed-case entry\n");
  folder_.Write("sub/kana", "x\tpath without extension\n");
  folder_.Write("local.DIC", "x\tlocal file\n");
  folder_.Write("dic/local.DIC", "x\tentry that must not be used\n");
  struct Case {
    std::string dictionary;
    std::string expected;
  };
  const Case cases[] = {
      {"kana", "entry"},
      {"KANA", "entry"},  // an entry is found without regard to case
      {"mixed", "mixed-case entry"},
      {"sub/kana", "path without extension"},
      {"./local.DIC", "local file"},
      {"local.DIC", "local file"},
      {folder_.path().string() + "/dic/kana.dic", "entry"},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = Run({c.dictionary}, "x");
    EXPECT_EQ(outcome.exitStatus, 0) << c.dictionary << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, c.expected) << c.dictionary;
  }
}

TEST_F(VornelBinaryTest, ReportsFilesThatCannotBeRead) {
  folder_.Write("dic/ok.dic", "a\tb\n");
  folder_.Write("text.txt", "a");
  std::filesystem::create_directories(folder_.path() / "dic/folder.dic");
  ExpectFailure({"missing", "text.txt"}, {"dic/missing.dic", "ファイルが見つかりません"});
  ExpectFailure({"none/x.dic"}, {"none/x.dic"});
  // A folder named like a dictionary is no dictionary: the entry is not found.
  ExpectFailure({"folder", "text.txt"}, {"dic/folder.dic", "ファイルが見つかりません"});
  // The first file converts, the second is missing: nothing at all reaches standard output.
  ExpectFailure({"ok", "text.txt", "gone.txt"}, {"gone.txt", "ファイルが見つかりません"});
  ExpectFailure({"ok", "."}, {": ", "フォルダー"});
}

TEST_F(VornelBinaryTest, OutputFileIsReplacedOnlyAfterEveryConversionSucceeded) {
  folder_.Write("dic/ok.dic", "a\tb\n");
  folder_.Write("one.txt", "aa\n");
  folder_.Write("out.txt", "old contents");

  ExpectFailure({"--output", "out.txt", "ok", "one.txt", "gone.txt"}, {"gone.txt"});
  ExpectFailure({"--output", "out.txt", "missing", "one.txt"}, {"dic/missing.dic"});
  EXPECT_EQ(folder_.Read("out.txt"), "old contents");

  VornelOutcome outcome = Run({"ok", "--output=out.txt", "one.txt", "-"}, "cab");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_THAT(outcome.standardOutput, IsEmpty());
  EXPECT_EQ(folder_.Read("out.txt"), "bb\ncbb");

  // In place: every input is read before the output replaces its file.
  outcome = Run({"--reverse", "ok", "--output", "out.txt", "out.txt"});
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(folder_.Read("out.txt"), "aa\ncaa");

  ExpectFailure({"ok", "--output", "no/such/folder/out.txt", "one.txt"}, {"no/such/folder"});

  // No temporary file is left beside the output.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dic", "one.txt", "out.txt"}));
}

TEST_F(VornelBinaryTest, ReportsAFailedWriteToStandardOutput) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  folder_.Write("dic/ok.dic", "a\tb\n");
  VornelRun run;
  run.workingDirectory = folder_.path();
  run.standardInput = "a";
  run.standardOutputFile = "/dev/full";
  const VornelOutcome outcome = RunVornelBinary({"ok"}, run);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardError, HasSubstr("標準出力"));
}

// A usage error is one line naming what is wrong and a pointer to --help, never the help.
TEST_F(VornelBinaryTest, BadUsageSaysWhatIsWrongWithStatus2) {
  folder_.Write("dic/ok.dic", "a\tb\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  const Case cases[] = {
      {{}, "DICTIONARY"},
      {{"--reverse"}, "DICTIONARY"},
      {{"--reverse", "--selection-order", "ok"}, "--selection-order"},
      {{"--encoding", "latin1", "ok"}, "latin1"},
      {{"ok", "--encoding"}, "--encoding"},
      {{"ok", "--output"}, "--output"},
      {{"--frobnicate", "ok"}, "--frobnicate"},
      {{"-q", "ok"}, "-q"},
      {{"--list", "ok"}, "--list"},
      {{"--help", "--version"}, "--"},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = Run(c.arguments, "a");
    EXPECT_EQ(outcome.exitStatus, 2) << c.complaint;
    EXPECT_THAT(outcome.standardOutput, IsEmpty());
    EXPECT_THAT(outcome.standardError, HasSubstr(c.complaint));
    EXPECT_EQ(std::count(outcome.standardError.begin(), outcome.standardError.end(), '\n'), 2)
        << outcome.standardError;
    EXPECT_THAT(outcome.standardError, HasSubstr("'vornel --help'"));
  }
}

TEST_F(VornelBinaryTest, HelpAndVersionGoToStandardOutput) {
  VornelOutcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_THAT(outcome.standardOutput, HasSubstr("vornel [OPTION]... DICTIONARY [FILE]..."));
  EXPECT_THAT(outcome.standardError, IsEmpty());

  outcome = Run({"--version"});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_THAT(outcome.standardOutput, StartsWith("vornel "));
}

TEST_F(VornelBinaryTest, ListsEntriesAsTheConverterListDoes) {
  // No dictionary anywhere (the test's own data folders are empty): an error naming dic/.
  const VornelOutcome none = Run({"--list"});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.standardOutput, "");
  EXPECT_THAT(none.standardError, HasSubstr("辞書がありません"));

  folder_.Write("dic/c.dic", "");
  folder_.Write("dic/B.DIC", "");
  folder_.Write("dic/a.dic", "");
  folder_.Write("dic/notes.txt", "");
  folder_.Write("dic/dic", "");
  std::filesystem::create_directories(folder_.path() / "dic/x.dic");
  const VornelOutcome outcome = Run({"--list"});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.standardOutput, "a\nB\nc\n");  // x.dic is a folder
}

// CP932 bytes: "ソ" is 83 5C and "表" is 95 5C, whose second byte is "\"; "ア" is 83 41,
// whose second byte is "A". Keys "\" and "A" must match only the real characters.
constexpr std::string_view kCp932Dictionary = "\x83\x5C\t\x83\x5E\n\\\t/\nA\tB\n";  // ソ→タ
constexpr std::string_view kCp932Text =
    "\x83\x5C\\\x95\x5C\x83\x41"
    "A\r\n";  // ソ\表アA
constexpr std::string_view kCp932Converted =
    "\x83\x5E/\x95\x5C\x83\x41"
    "B\r\n";  // タ/表アB

TEST_F(VornelBinaryTest, ReadsCp932UnderAUtf8LocaleAndWritesUtf8) {
  folder_.Write("dic/sjis.dic", kCp932Dictionary);
  folder_.Write("text.txt", kCp932Text);
  for (const std::string locale : {"C.UTF-8", "C"}) {
    const VornelOutcome outcome = Run({"sjis", "text.txt"}, "", locale);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, "タ/表アB\r\n") << locale;
  }
  // A UTF-8 text through the same CP932 dictionary: each file is read in its own code page.
  const VornelOutcome outcome = Run({"sjis"}, "ソ\\表アA");
  EXPECT_EQ(outcome.standardOutput, "タ/表アB");
}

TEST_F(VornelBinaryTest, EncodingOptionReadsAndWritesExactlyThatCodePage) {
  folder_.Write("dic/sjis.dic", kCp932Dictionary);
  folder_.Write("text.txt", kCp932Text);
  for (const std::string name : {"cp932", "shift_jis", "sjis", "CP932"}) {
    const VornelOutcome outcome = Run({"--encoding", name, "sjis", "text.txt"});
    EXPECT_EQ(outcome.exitStatus, 0) << name << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, kCp932Converted) << name;
  }
  VornelOutcome outcome =
      Run({"--encoding=cp932", "--reverse", "sjis"}, std::string(kCp932Converted));
  EXPECT_EQ(outcome.standardOutput,
            "\x83\x5C\\\x95\x5C\x83\x41"
            "A\r\n");

  // EUC-JP: "ア" is A5 A2, "イ" is A5 A4.
  folder_.Write("dic/euc.dic", "\xA5\xA2\t\xA5\xA4\n");
  outcome = Run({"--encoding", "euc-jp", "euc"}, "\xA5\xA2-\xA5\xA2");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput, "\xA5\xA4-\xA5\xA4");

  // --encoding utf-8 has no CP932 fallback: the CP932 text is an error naming the file.
  folder_.Write("dic/plain.dic", "a\tb\n");
  ExpectFailure({"--encoding", "utf-8", "plain", "text.txt"}, {"text.txt", "utf-8"});
  ExpectFailure({"--encoding", "utf-8", "sjis"}, {"dic/sjis.dic", "utf-8"}, "a");
  ExpectFailure({"--encoding", "utf-8", "plain"}, {"標準入力", "utf-8"}, std::string(kCp932Text));
}

TEST_F(VornelBinaryTest, BytesThatCouldNotBeWrittenBackAreAReadingErrorAndNothingIsWritten) {
  // The EUC-JP bytes 8E E0 would read as "¢", which has no way back into EUC-JP: reading
  // them is the error, at their place (counted from 1), before anything is converted.
  folder_.Write("dic/plain.dic", "a\tb\n");
  folder_.Write("cent.txt", "\x8E\xE0");
  folder_.Write("out.txt", "old contents");
  ExpectFailure({"--encoding", "euc-jp", "--output", "out.txt", "plain", "cent.txt"},
                {"cent.txt", "1 バイト目", "euc-jp"});
  ExpectFailure({"--encoding", "euc-jp", "plain"}, {"標準入力", "2 バイト目"}, "a\x8E\xE0");
  EXPECT_EQ(folder_.Read("out.txt"), "old contents");
}

}  // namespace
}  // namespace vornel::cli
