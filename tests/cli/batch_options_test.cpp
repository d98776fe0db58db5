// The batch options end to end through the vornel binary: chains of dictionaries, --stats,
// --in-place, separate encodings for dictionary, input and output, and "NAME.dic" found in dic/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/vornel_folder_test.h"
#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::kNobody;
using test_support::RunVornelBinary;
using test_support::TemporaryFolder;
using test_support::VornelOutcome;
using test_support::VornelRun;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class BatchOptionsTest : public test_support::VornelFolderTest {
 protected:
  BatchOptionsTest() {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(VORNEL_SOURCE_DIR) / "dic")) {
      std::filesystem::create_directories(folder_.path() / "dic");
      std::filesystem::copy_file(entry.path(), folder_.path() / "dic" / entry.path().filename());
    }
  }

  // Converts standard input, expecting success.
  std::string Convert(const std::vector<std::string>& arguments, const std::string& input) {
    const VornelOutcome outcome = Run(arguments, input);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    return outcome.standardOutput;
  }
};

constexpr const char* kJapaneseText =
    "ひらがなの文。ナンバー123と１２３、<b>&\"なな\"</b>！\r\nＶＯＲＮＥＬ　１．０\n";

TEST_F(BatchOptionsTest, AChainEqualsRunningTheDictionariesOneAfterTheOther) {
  folder_.Write("dic/loop.dic", "ア\ta\na\tア\n");
  struct Case {
    std::vector<std::string> chain;  // -d arguments with their order options
    std::vector<std::vector<std::string>> steps;
  };
  const Case cases[] = {
      {{"-d", "hiragana-katakana", "-d", "neko"}, {{"hiragana-katakana"}, {"neko"}}},
      {{"-d", "neko", "-d", "hiragana-katakana", "-d", "kansuuji", "-d", "html-entities"},
       {{"neko"}, {"hiragana-katakana"}, {"kansuuji"}, {"html-entities"}}},
      {{"-d", "hiragana-katakana", "-r", "-d", "hiragana-katakana"},
       {{"hiragana-katakana"}, {"--reverse", "hiragana-katakana"}}},
      {{"--selection-order", "-d", "loop", "--forward", "-d", "zenkaku-hankaku", "-d", "loop"},
       {{"--selection-order", "loop"}, {"zenkaku-hankaku"}, {"loop"}}},
  };
  for (const Case& c : cases) {
    std::string expected = kJapaneseText;
    for (const std::vector<std::string>& step : c.steps) expected = Convert(step, expected);
    EXPECT_EQ(Convert(c.chain, kJapaneseText), expected) << c.chain[1];
  }
  // Files after -d are converted each on its own, as in the one-dictionary form.
  folder_.Write("a.txt", "なな");
  folder_.Write("b.txt", "。");
  EXPECT_EQ(Convert({"-d", "neko", "a.txt", "-d", "hiragana-katakana", "b.txt"}, ""),
            "ニャニャニャン。");
}

struct NumberedPair {
  std::size_t line;
  std::string key;
  std::string value;
};

// The counts of a plain loop: every pair in the order given replaces all its occurrences left
// to right, and counts them under its line number.
std::map<std::string, std::size_t> PlainLoopCounts(std::string text,
                                                   const std::vector<NumberedPair>& pairs) {
  std::map<std::string, std::size_t> counts;
  for (const auto& [line, key, value] : pairs) {
    std::string result;
    std::size_t done = 0;
    std::size_t count = 0;
    for (std::size_t at = text.find(key); !key.empty() && at != std::string::npos;
         at = text.find(key, done)) {
      result.append(text, done, at - done).append(value);
      done = at + key.size();
      ++count;
    }
    result.append(text, done);
    text = std::move(result);
    if (count > 0) counts[std::to_string(line)] = count;
  }
  return counts;
}

// "FILE:LINE: "KEY" -> "VALUE": COUNT" lines of the English statistics, by line number.
std::map<std::string, std::size_t> StatisticsCounts(const std::string& statistics,
                                                    std::size_t& total) {
  std::map<std::string, std::size_t> counts;
  const std::regex line(R"(dic/chain\.dic:(\d+): ".*" -> ".*": (\d+))");
  const std::regex totalLine(R"(total: (\d+) replacements)");
  std::smatch match;
  std::istringstream lines(statistics);
  for (std::string text; std::getline(lines, text);) {
    if (std::regex_match(text, match, line)) {
      counts[match[1]] = std::stoul(match[2]);
    } else if (std::regex_match(text, match, totalLine)) {
      total = std::stoul(match[1]);
    } else {
      ADD_FAILURE() << "unexpected statistics line: " << text;
    }
  }
  return counts;
}

// Counting never changes the result and agrees with a plain loop, on every path of the
// engine: pairs that feed each other, overlap, repeat a key and never match (applied one by
// one); a dense dictionary of distinct one-letter keys (applied in one pass), forward and
// reverse; the browser's rules; and a text large enough to be cut in two for two threads.
TEST_F(BatchOptionsTest, StatisticsCountWhatAPlainLoopReplaces) {
  const std::vector<std::pair<std::string, std::string>> feeding = {
      {"a", "bb"}, {"bb", "c"}, {"ab", "x"}, {"c", "cc"}, {"cc", "d"},
      {"b", "a"},  {"zz", "q"}, {"a", "y"},  {"dd", "d"},
  };
  std::vector<std::pair<std::string, std::string>> dense;
  for (char key = 'a'; key <= 'l'; ++key)
    dense.emplace_back(std::string(1, key), "<" + std::string(1, key - 'a' + 'M') + ">");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> options;
    bool reverse;
  };
  const Case cases[] = {
      {"feeding", feeding, {}, false},
      {"dense", dense, {}, false},
      {"dense reverse", dense, {"--reverse"}, true},
      {"browser", feeding, {"--browser-rules"}, false},
      {"browser dense", dense, {"--browser-rules"}, false},
  };
  for (const std::size_t lines : {20000, 400000}) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
      text += i % 7 == 0 ? "ab\n" : (i % 3 == 0 ? "b<M>ab" : "acb<O>");
    }
    for (const Case& c : cases) {
      std::string dictionary;
      std::vector<NumberedPair> order;
      for (std::size_t i = 0; i < c.pairs.size(); ++i) {
        const auto& [key, value] = c.pairs[i];
        dictionary += key + "\t" + value + "\n";
        order.push_back(c.reverse ? NumberedPair{i + 1, value, key}
                                  : NumberedPair{i + 1, key, value});
      }
      if (c.reverse) std::reverse(order.begin(), order.end());
      folder_.Write("dic/chain.dic", dictionary);
      std::vector<std::string> arguments = c.options;
      arguments.push_back("chain");
      const std::string plain = Convert(arguments, text);
      arguments.insert(arguments.begin(), "--stats");
      const VornelOutcome outcome = Run(arguments, text, "en_US.UTF-8");
      EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
      EXPECT_TRUE(outcome.standardOutput == plain) << c.name << ": --stats changed the result";
      std::size_t total = 0;
      const std::map<std::string, std::size_t> expected = PlainLoopCounts(text, order);
      EXPECT_EQ(StatisticsCounts(outcome.standardError, total), expected)
          << c.name << ", " << lines;
      std::size_t expectedTotal = 0;
      for (const auto& [line, count] : expected) expectedTotal += count;
      EXPECT_EQ(total, expectedTotal) << c.name;
    }
  }
}

TEST_F(BatchOptionsTest, StatisticsNameLineKeyValueAndCountAndAddUpOverFiles) {
  folder_.Write("a.txt", "なな。");
  folder_.Write("b.txt", "な");
  const VornelOutcome outcome = Run(
      {"--stats", "-d", "neko", "-d", "hiragana-katakana", "a.txt", "b.txt"}, "", "en_US.UTF-8");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput, "ニャニャニャン。ニャ");
  EXPECT_EQ(outcome.standardError,
            "dic/neko.dic:4: \"な\" -> \"にゃ\": 3\n"
            "dic/neko.dic:6: \"。\" -> \"にゃん。\": 1\n"
            "dic/hiragana-katakana.dic:46: \"に\" -> \"ニ\": 4\n"
            "dic/hiragana-katakana.dic:70: \"ゃ\" -> \"ャ\": 4\n"
            "dic/hiragana-katakana.dic:86: \"ん\" -> \"ン\": 1\n"
            "total: 13 replacements\n");
}

// --explain names each dictionary of a chain with the strategy of every rule and changes
// nothing in the output; --check refuses it.
TEST_F(BatchOptionsTest, ExplainPrintsEachDictionarysPlan) {
  folder_.Write("a.txt", "なな。\n");
  const std::vector<std::string> chain = {"-d", "neko", "-d", "hiragana-katakana", "a.txt"};
  std::vector<std::string> arguments = chain;
  arguments.insert(arguments.begin(), "--explain");
  const VornelOutcome outcome = Run(arguments, "", "en_US.UTF-8");
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(outcome.standardOutput, Convert(chain, ""));
  const std::string& plan = outcome.standardError;
  const std::size_t neko = plan.find("dic/neko.dic:\n  rules 1-");
  const std::size_t kana = plan.find("dic/hiragana-katakana.dic:\n  rules 1-");
  EXPECT_TRUE(neko != std::string::npos && kana != std::string::npos && neko < kana) << plan;
  EXPECT_NE(plan.find("units on one thread"), std::string::npos) << plan;
  EXPECT_EQ(Run({"--check", "--explain", "neko"}, "", "en_US.UTF-8").exitStatus, 2);
}

// Three files where one cannot be converted: the other two are, the third is left exactly as
// it was, and the run says which and exits 1.
TEST_F(BatchOptionsTest, InPlaceConvertsEachFileOnItsOwnAndLeavesAFailedOneUntouched) {
  struct Failure {
    std::string name;
    std::vector<std::string> options;
    std::string bytes;  // what the failing file holds
    std::string reason;
    std::string first = "にゃにゃ\r\n";  // what the two others become
    std::string second = "にゃん。\n";
  };
  std::vector<Failure> failures = {
      {"undecodable", {"--from-encoding", "utf-8"}, "な\xFF", "utf-8"},
      // U+1F600 has no place in EUC-JP.
      {"unencodable",
       {"--to-encoding", "euc-jp"},
       "な\xF0\x9F\x98\x80",
       "U+1F600",
       "\xA4\xCB\xA4\xE3\xA4\xCB\xA4\xE3\r\n",
       "\xA4\xCB\xA4\xE3\xA4\xF3\xA1\xA3\n"},
  };
  failures.push_back({"read-only", {}, "な", "third.txt"});
  // Root may replace a read-only file: as root, the runs are made as the user nobody, who
  // owns the files, with a copy of the binary that nobody may run.
  const TemporaryFolder programFolder;
  VornelRun run;
  run.workingDirectory = folder_.path();
  if (::geteuid() == 0) {
    run.user = kNobody;
    run.program = programFolder.path() / "converter";
    std::filesystem::copy_file(VORNEL_CLI_PATH, *run.program);
    ASSERT_EQ(::chmod(programFolder.path().c_str(), 0755), 0);
  }
  for (const Failure& failure : failures) {
    folder_.Write("first.txt", "なな\r\n");
    folder_.Write("second.txt", "。\n");
    folder_.Write("third.txt", failure.bytes);
    if (failure.name == "read-only") {
      std::filesystem::permissions(folder_.path() / "third.txt",
                                   std::filesystem::perms::owner_read);
    }
    if (run.user) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), *run.user, *run.user), 0);
      }
      ASSERT_EQ(::chown(folder_.path().c_str(), *run.user, *run.user), 0);
    }
    std::vector<std::string> arguments = failure.options;
    arguments.insert(arguments.end(), {"-i", "neko", "first.txt", "third.txt", "second.txt"});
    const VornelOutcome outcome = RunVornelBinary(arguments, run);
    EXPECT_EQ(outcome.exitStatus, 1) << failure.name;
    EXPECT_THAT(outcome.standardError, HasSubstr("third.txt")) << failure.name;
    EXPECT_THAT(outcome.standardError, HasSubstr(failure.reason)) << failure.name;
    EXPECT_THAT(outcome.standardOutput, IsEmpty());
    EXPECT_EQ(folder_.Read("first.txt"), failure.first) << failure.name;
    EXPECT_EQ(folder_.Read("second.txt"), failure.second) << failure.name;
    EXPECT_EQ(folder_.Read("third.txt"), failure.bytes) << failure.name;
    std::filesystem::remove(folder_.path() / "third.txt");
  }
  // Nothing is left beside the files.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("vornel")));
  }
}

// Each file keeps its own code page, line breaks and byte order mark.
TEST_F(BatchOptionsTest, InPlaceKeepsEachFilesOwnForm) {
  const std::string cp932Kana = "\x82\xC8\x82\xC8\r\n\x81\x42";  // なな CR LF 。 in CP932
  folder_.Write("sjis.txt", cp932Kana);
  folder_.Write("bom.txt", "\xEF\xBB\xBFな\r");
  folder_.Write("empty.txt", "");
  const VornelOutcome outcome = Run({"--in-place", "neko", "sjis.txt", "bom.txt", "empty.txt"});
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
  EXPECT_EQ(folder_.Read("sjis.txt"),
            "\x82\xC9\x82\xE1\x82\xC9\x82\xE1\r\n\x82\xC9\x82\xE1\x82\xF1\x81\x42");
  EXPECT_EQ(folder_.Read("bom.txt"), "\xEF\xBB\xBFにゃ\r");
  EXPECT_EQ(folder_.Read("empty.txt"), "");
}

TEST_F(BatchOptionsTest, AShiftJisTextConvertedWithUtf8DictionariesComesBackInShiftJis) {
  // ひらがな in CP932, then カタカナ: ヒラガナ.
  const std::string hiragana = "\x82\xD0\x82\xE7\x82\xAA\x82\xC8\r\n";
  const std::string katakana = "\x83\x71\x83\x89\x83\x4B\x83\x69\r\n";
  folder_.Write("text.txt", hiragana);
  const std::vector<std::vector<std::string>> forms = {
      {"--from-encoding", "sjis", "--to-encoding", "sjis", "hiragana-katakana", "text.txt"},
      {"-e", "shift_jis", "--dictionary-encoding", "utf-8", "hiragana-katakana", "text.txt"},
      {"--to-encoding=cp932", "hiragana-katakana", "text.txt"},  // read through the fallback
  };
  for (const std::vector<std::string>& arguments : forms) {
    const VornelOutcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitStatus, 0) << arguments.front() << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, katakana) << arguments.front();
  }
  // In place it stays Shift_JIS without being told.
  EXPECT_EQ(Run({"-i", "hiragana-katakana", "text.txt"}).exitStatus, 0);
  EXPECT_EQ(folder_.Read("text.txt"), katakana);

  // --encoding alone reads the UTF-8 sample as Shift_JIS too, and fails naming it.
  const VornelOutcome outcome = Run({"-e", "sjis", "hiragana-katakana", "text.txt"});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardError, HasSubstr("hiragana-katakana.dic"));
}

TEST_F(BatchOptionsTest, ADictionaryFileNameIsFoundInTheDictionaryFolder) {
  folder_.Write("local.dic", "な\tlocal\n");
  EXPECT_EQ(Convert({"neko.dic"}, "な"), "にゃ");
  EXPECT_EQ(Convert({"-d", "NEKO.dic"}, "な"), "にゃ");
  EXPECT_EQ(Convert({"local.dic"}, "な"), "local");  // a file here comes first
  const VornelOutcome outcome = Run({"missing.dic"}, "な");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardError, HasSubstr("missing.dic"));
}

}  // namespace
}  // namespace vornel::cli
