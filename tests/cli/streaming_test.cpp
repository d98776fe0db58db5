// Large inputs go through vornel in pieces cut after line feeds: the result is that of the
// whole text, output begins before the input has ended, and a failure past the held-back
// output still leaves an output file as it was.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "tests/cli/vornel_folder_test.h"
#include "tests/cli/vornel_process.h"
#include "tests/replacement/reference_replace.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace vornel::cli {
namespace {

using test_support::VornelOutcome;
using ::testing::HasSubstr;

using replacement::testing::ReferenceApply;
using replacement::testing::TestPairs;

class StreamingTest : public test_support::VornelFolderTest {};

// About 14 MB: several pieces, short lines with CR LF, and one line of 5 MB without a line
// feed in the middle, which a piece must keep whole.
std::string LargeText() {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{6} << 20); ++i) {
    text += "かなの" + std::to_string(i) + (i % 5 == 0 ? "\r\n" : "\n");
  }
  for (int i = 0; i < 400000; ++i) text += "なかの";
  text += "\n";
  for (int i = 0; text.size() < (std::size_t{14} << 20); ++i) {
    text += "のかな" + std::to_string(i) + "\r\n";
  }
  return text + "かな";
}

TEST_F(StreamingTest, LargeInputsGiveTheResultOfTheWholeText) {
  const TestPairs<char> pairs = {{"か", "カ"}, {"な\r", "<CR>"}, {"カな", "KANA"}, {"の", "ノの"}};
  // "\r" in a key is written as an escape in the dictionary.
  folder_.Write("dic/large.dic", "か\tカ\nな\\r\t<CR>\nカな\tKANA\nの\tノの\n");
  // A key that holds a line feed: the text is converted whole.
  folder_.Write("dic/lines.dic", "か\tカ\nな\\r\t<CR>\nカな\tKANA\nの\tノの\n0\\n\t[0]\n");
  const std::string text = LargeText();
  folder_.Write("large.txt", text);
  std::vector<std::size_t> counts;
  const std::string expected = ReferenceApply(text, pairs, &counts);
  std::size_t total = 0;
  for (const std::size_t count : counts) total += count;
  TestPairs<char> withLineFeedKey = pairs;
  withLineFeedKey.emplace_back("0\r\n", "[0]");  // the escape \n is CR LF
  const std::string expectedWhole = ReferenceApply(text, withLineFeedKey);

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardInput;
    const std::string* expected;
  };
  const Case cases[] = {
      {"standard input", {"large"}, text, &expected},
      {"file", {"large", "large.txt"}, "", &expected},
      {"file to --output", {"large", "large.txt", "-o", "out.txt"}, "", &expected},
      {"key with a line feed", {"lines"}, text, &expectedWhole},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = Run(c.arguments, c.standardInput);
    EXPECT_EQ(outcome.exitStatus, 0) << c.name << ": " << outcome.standardError;
    const std::string result =
        c.arguments.back() == "out.txt" ? folder_.Read("out.txt") : outcome.standardOutput;
    EXPECT_TRUE(result == *c.expected) << c.name << ": " << result.size() << " bytes";
  }

  // The counts add up over the pieces.
  const VornelOutcome counted = Run({"--stats", "large"}, text);
  EXPECT_TRUE(counted.standardOutput == expected);
  EXPECT_THAT(counted.standardError, HasSubstr("合計 " + std::to_string(total) + " "));

  // Read in CP932 and written back in it, piece by piece.
  const std::string cp932 = platform::EncodeFromUtf8(text, platform::CodePage::Cp932);
  const VornelOutcome legacy = Run({"--from-encoding", "cp932", "--to-encoding", "cp932",
                                    "--dictionary-encoding", "utf-8", "large"},
                                   cp932);
  EXPECT_EQ(legacy.exitStatus, 0) << legacy.standardError;
  EXPECT_TRUE(legacy.standardOutput ==
              platform::EncodeFromUtf8(expected, platform::CodePage::Cp932));
}

// A failure after output began to flow: an output file keeps its old contents, no temporary
// file is left, and the message counts the bad byte from the start of the input.
TEST_F(StreamingTest, AFailureLateInALargeInputLeavesTheOutputFileAsItWas) {
  folder_.Write("dic/kana.dic", "か\tカ\n");
  folder_.Write("out.txt", "old");
  std::string text;
  while (text.size() < (std::size_t{20} << 20)) text += "かなかな\n";
  const std::size_t badAt = text.size();
  text += "\xFF\n";
  const VornelOutcome outcome = Run({"kana", "-o", "out.txt"}, text);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_THAT(outcome.standardError, HasSubstr(std::to_string(badAt + 1) + " バイト目"));
  EXPECT_EQ(folder_.Read("out.txt"), "old");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("dic", "out.txt"));
}

// Pairs of two kana whose keys overlap one another and whose values make later keys: a
// dictionary applied rule by rule over chunks, whose pieces convert two at a time.
struct OverlappingPairs {
  TestPairs<char> pairs;
  std::string dictionary;
};
OverlappingPairs SwappingKanaPairs() {
  const char* const kana[] = {"か", "な", "の", "ら", "ま", "さ", "た"};
  OverlappingPairs result;
  for (const char* first : kana) {
    for (const char* second : kana) {
      result.pairs.emplace_back(std::string(first) + second, std::string(second) + first + "!");
      result.dictionary += result.pairs.back().first + "\t" + result.pairs.back().second + "\n";
    }
  }
  return result;
}

// About size bytes of numbered lines of those kana, each line different.
std::string KanaLines(std::size_t size) {
  const char* const kana[] = {"か", "な", "の", "ら", "ま", "さ", "た"};
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    text += std::to_string(i);
    for (std::size_t k = 0; k < 12; ++k) text += kana[(i * 7 + k * (i % 5 + 1)) % 7];
    text += i % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

// Many pieces converting side by side and written while the next are read: the output is
// the whole text's conversion in order, from standard input, files and into --output, and
// the counts add up.
TEST_F(StreamingTest, PiecesConvertedSideBySideComeOutInOrder) {
  const OverlappingPairs swapping = SwappingKanaPairs();
  folder_.Write("dic/swap.dic", swapping.dictionary);
  const std::string text = KanaLines(std::size_t{9} << 20);
  const std::string other = KanaLines(std::size_t{3} << 20).substr(1000);
  folder_.Write("large.txt", text);
  folder_.Write("other.txt", other);
  std::vector<std::size_t> counts;
  const std::string expected = ReferenceApply(text, swapping.pairs, &counts);
  const std::string expectedOther = ReferenceApply(other, swapping.pairs);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardInput;
    std::string expected;
  };
  const Case cases[] = {
      {"standard input", {"swap"}, text, expected},
      {"two files", {"swap", "large.txt", "other.txt"}, "", expected + expectedOther},
      {"file to --output",
       {"swap", "other.txt", "large.txt", "-o", "out.txt"},
       "",
       expectedOther + expected},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = Run(c.arguments, c.standardInput);
    EXPECT_EQ(outcome.exitStatus, 0) << c.name << ": " << outcome.standardError;
    const std::string result =
        c.arguments.back() == "out.txt" ? folder_.Read("out.txt") : outcome.standardOutput;
    EXPECT_TRUE(result == c.expected) << c.name << ": " << result.size() << " bytes";
  }
  std::size_t total = 0;
  for (const std::size_t count : counts) total += count;
  const VornelOutcome counted = Run({"--stats", "swap", "large.txt"});
  EXPECT_TRUE(counted.standardOutput == expected);
  EXPECT_THAT(counted.standardError, HasSubstr("合計 " + std::to_string(total) + " "));
}

// A failure while later pieces are converting or being read: what standard output got is
// the conversion of the text before the failing piece, in order; an output file is left as
// it was; the failure reported is the first in the input, even when a later piece failed
// sooner; a failing write stops the run with its reason.
TEST_F(StreamingTest, AFailureAmongPiecesInFlightIsTheFirstAndKeepsTheOrder) {
  const OverlappingPairs swapping = SwappingKanaPairs();
  folder_.Write("dic/swap.dic", swapping.dictionary);
  folder_.Write("out.txt", "old");
  const std::string good = KanaLines(std::size_t{12} << 20);
  const std::string expected = ReferenceApply(good, swapping.pairs);
  const std::string third = good.substr(0, good.find('\n', good.size() / 3) + 1);

  const VornelOutcome unreadable = Run({"swap"}, good + "\xFF\n" + third);
  EXPECT_EQ(unreadable.exitStatus, 1);
  EXPECT_THAT(unreadable.standardError, HasSubstr(std::to_string(good.size() + 1) + " バイト目"));
  const std::string& written = unreadable.standardOutput;
  EXPECT_GT(written.size(), std::size_t{8} << 20);
  EXPECT_TRUE(written.ends_with('\n'));
  EXPECT_TRUE(expected.starts_with(written)) << written.size() << " bytes";

  // Two characters CP932 cannot hold, a few megabytes apart: the first is named.
  const std::string twoUnwritable =
      third + "😀\n" + third.substr(0, third.find('\n', 3 << 20) + 1) + "🍣\n" + third + third;
  folder_.Write("unwritable.txt", twoUnwritable);
  const VornelOutcome unwritable =
      Run({"--to-encoding", "cp932", "swap", "unwritable.txt", "-o", "out.txt"});
  EXPECT_EQ(unwritable.exitStatus, 1);
  EXPECT_THAT(unwritable.standardError, HasSubstr("U+1F600"));
  EXPECT_THAT(unwritable.standardError, ::testing::Not(HasSubstr("U+1F363")));
  EXPECT_EQ(folder_.Read("out.txt"), "old");

  if (std::filesystem::exists("/dev/full")) {
    folder_.Write("good.txt", good);
    const VornelOutcome full = Run({"swap", "good.txt", "-o", "/dev/full"});
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_THAT(full.standardError, HasSubstr("/dev/full"));
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names,
              ::testing::UnorderedElementsAre("dic", "out.txt", "unwritable.txt", "good.txt"));
}

// vornel in a pipeline: with 16 MB written and the input still open, converted output has
// already come out (past the 8 MiB held back); closing the input ends the run.
TEST_F(StreamingTest, OutputBeginsBeforeTheInputEnds) {
  // A child that dies early must fail the test, not end it by SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  folder_.Write("dic/kana.dic", "か\tカ\n");
  int input[2];
  int output[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  const std::string dictionary = (folder_.path() / "dic" / "kana.dic").string();
  std::vector<char*> argv = {const_cast<char*>(VORNEL_CLI_PATH),
                             const_cast<char*>(dictionary.c_str()), nullptr};
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, VORNEL_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);

  std::string line;
  for (int i = 0; i < 100; ++i) line += "かな";
  line += "\n";
  const std::size_t written = (std::size_t{16} << 20) / line.size() * line.size();
  std::atomic<bool> closeInput{false};
  std::thread writer([&] {
    for (std::size_t sent = 0; sent < written; sent += line.size()) {
      if (::write(input[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        break;
      }
    }
    while (!closeInput.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::close(input[1]);
  });

  std::string received;
  char buffer[1 << 16];
  // Output must reach 8 MiB while the input is still open; a run that waited for the end of
  // its input would never get there, and the poll gives up after a minute.
  while (received.size() <= (std::size_t{8} << 20)) {
    pollfd ready{output[0], POLLIN, 0};
    if (::poll(&ready, 1, 60000) <= 0) break;
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_GT(received.size(), std::size_t{8} << 20) << "no output while the input was open";
  closeInput.store(true);
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(got));
  }
  writer.join();
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string convertedLine;
  for (int i = 0; i < 100; ++i) convertedLine += "カな";
  convertedLine += "\n";
  EXPECT_EQ(received.size(), written);
  EXPECT_EQ(received.substr(0, convertedLine.size()), convertedLine);
}

// The README's example for GNU parallel: blocks of whole lines converted on every core, kept
// in order, give the result of one run.
TEST_F(StreamingTest, GnuParallelPipeGivesTheResultOfOneRun) {
  ASSERT_EQ(std::system("command -v parallel >/dev/null"), 0)
      << "GNU parallel is missing (scripts/setup.sh installs it)";
  folder_.Write("dic/kana.dic", "か\tカ\nな\\r\t<CR>\nカな\tKANA\n");
  const std::string text = LargeText();
  folder_.Write("large.txt", text);
  const std::string folder = folder_.path().string();
  const std::string command = "cd '" + folder + "' && parallel --will-cite --pipe -k --block 1M '" +
                              VORNEL_CLI_PATH + "' kana < large.txt > parallel.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const VornelOutcome single = Run({"kana", "large.txt"});
  EXPECT_EQ(single.exitStatus, 0) << single.standardError;
  EXPECT_TRUE(folder_.Read("parallel.txt") == single.standardOutput);
  EXPECT_NE(single.standardOutput, text);
}

}  // namespace
}  // namespace vornel::cli
