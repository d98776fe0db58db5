// Where the vornel binary finds dictionary entries: dic/ of the current folder, then the
// user's folder, then the installed folders, as the environment names them.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::RunVornelBinary;
using test_support::TemporaryFolder;
using test_support::VornelOutcome;
using test_support::VornelRun;
using ::testing::HasSubstr;

// Each Run hands the binary three folders inside root_ and nothing from the real user. HOME points
// at root_/home, XDG_DATA_DIRS at root_/share, and XDG_DATA_HOME is set but empty. The tests
// expect the user's folder at HOME/.local/share/vornel/dic in that case.
class DictionaryFoldersTest : public ::testing::Test {
 protected:
  // Creates root_/work on every call, so the binary always starts in an existing working folder,
  // even when no dic/ has been written there.
  VornelOutcome Run(const std::vector<std::string>& arguments, std::string input = "") {
    VornelRun run;
    run.workingDirectory = root_.path() / "work";
    run.standardInput = std::move(input);
    run.environment = {"HOME=" + (root_.path() / "home").string(),
                       "XDG_DATA_HOME=", "XDG_DATA_DIRS=" + (root_.path() / "share").string()};
    std::filesystem::create_directories(run.workingDirectory);
    return RunVornelBinary(arguments, run);
  }

  // Both paths are relative to root_ and end in a slash, so file names can be appended directly.
  static constexpr const char* kUser = "home/.local/share/vornel/dic/";
  static constexpr const char* kInstalled = "share/vornel/dic/";
  TemporaryFolder root_;
};

TEST_F(DictionaryFoldersTest, ListsAndConvertsFromEveryFolderTheWorkingFolderFirst) {
  root_.Write("work/dic/neko.dic", "a\tfrom the working folder\n");
  root_.Write(std::string(kUser) + "Neko.dic", "a\tfrom the user's folder\n");
  root_.Write(std::string(kUser) + "mine.dic", "a\tmine\n");
  root_.Write(std::string(kInstalled) + "mine.dic", "a\tinstalled\n");
  root_.Write(std::string(kInstalled) + "kana.dic", "a\tinstalled kana\n");
  // A directory whose name ends in .dic must not be listed as a dictionary.
  std::filesystem::create_directories(root_.path() / kInstalled / "folder.dic");

  const VornelOutcome listing = Run({"--list"});
  EXPECT_EQ(listing.exitStatus, 0) << listing.standardError;
  EXPECT_EQ(listing.standardOutput, "kana\nmine\nneko\n");

  // NEKO must find neko.dic in the working folder, and mine must come from the user's folder
  // rather than the installed one, showing the search order.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"neko", "from the working folder"},
      {"NEKO", "from the working folder"},
      {"mine", "mine"},
      {"kana", "installed kana"},
  };
  for (const auto& [entry, expected] : cases) {
    // The input is "a" with no newline, so the output is exactly the replacement text.
    const VornelOutcome outcome = Run({entry}, "a");
    EXPECT_EQ(outcome.exitStatus, 0) << entry << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, expected) << entry;
  }
}

TEST_F(DictionaryFoldersTest, NothingFoundNamesEveryFolderSearched) {
  // parent_path of a path with a trailing slash drops only the empty last part. For example,
  // root/home/.local/share/vornel/dic/ gives root/home/.local/share/vornel/dic.
  const std::string user = (root_.path() / kUser).parent_path().string();
  const std::string installed = (root_.path() / kInstalled).parent_path().string();
  // No dictionary exists anywhere here, so --list and a lookup of an unknown name must both fail
  // the same way.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--list"}, std::vector<std::string>{"nothing"}}) {
    const VornelOutcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitStatus, 1) << arguments[0];
    EXPECT_EQ(outcome.standardOutput, "") << arguments[0];
    // The working folder is named by its relative name dic, and each searched folder is on its own
    // line, indented two spaces.
    EXPECT_THAT(outcome.standardError, HasSubstr("  dic\n")) << arguments[0];
    EXPECT_THAT(outcome.standardError, HasSubstr("  " + user + "\n")) << arguments[0];
    EXPECT_THAT(outcome.standardError, HasSubstr("  " + installed + "\n")) << arguments[0];
  }
  // The --list failure also quotes the user's folder in a hint on where to place dictionaries.
  EXPECT_THAT(Run({"--list"}).standardError, HasSubstr("「" + user + "」に置いて"));
}

}  // namespace
}  // namespace vornel::cli
