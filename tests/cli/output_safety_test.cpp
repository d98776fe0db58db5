// What vornel does to the things its output replaces and its input comes from, through the
// real binary run by a shell: devices, pipes, links, protected files, closed streams, a
// memory limit and signals. Every run ends with nothing half-written and no temporary file.
#include <gtest/gtest.h>

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::kNobody;
using test_support::TemporaryFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// Compares the effective user ID with 0, the ID permission checks are made against.
bool IsRoot() {
  return ::geteuid() == 0;
}

// Detects AddressSanitizer via the GCC macro or Clang's __has_feature; any other build returns
// false.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// How a row's command runs: as this process's user, or as an ordinary user (root drops to
// nobody, so that permissions are checked as they are for everyone else), or only as root.
enum class RunAs { Self, OrdinaryUser, RootOnly };

// exitStatus stays -1 only if it is never filled in. Shell always sets it from the wait status.
struct ShellOutcome {
  int exitStatus = -1;
  std::string standardError;
};

// A fresh folder holding a copy of the binary (reachable by nobody too), dic/ok.dic
// (a -> b) and in.txt ("aaa").
class OutputSafetyTest : public ::testing::Test {
 protected:
  // The folder and the copied binary are opened to every user, so a script run as nobody can enter
  // the folder, run the binary and write its results.
  void SetUp() override {
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::all);
    std::filesystem::copy_file(VORNEL_CLI_PATH, folder_.path() / "vornel");
    folder_.Write("dic/ok.dic", "a\tb\n");
    folder_.Write("in.txt", "aaa");
    // a+rwX makes every file readable and writable and every directory searchable; the binary then
    // gets mode 755.
    Shell("chmod -R a+rwX . && chmod 755 vornel");
  }

  // Runs a bash script in the folder with $V naming the binary; standard error is captured.
  ShellOutcome Shell(const std::string& script, RunAs as = RunAs::Self) {
    // The script and its captured standard error live in a separate scratch folder. That keeps
    // them out of folder_ and out of TemporaryFilesLeft, and the scratch folder is removed on
    // return.
    const TemporaryFolder scratch;
    const auto scriptFile = scratch.Write("script.sh", script);
    const auto errorFile = scratch.path() / "stderr";
    // LC_ALL=C.UTF-8 gives Japanese messages (see the locale tests), which is why every expected
    // message part here is Japanese.
    std::string command = "cd '" + folder_.path().string() + "' && V=./vornel LC_ALL=C.UTF-8 ";
    // Dropping to nobody only happens when running as root; any other user is already ordinary.
    // The scratch folder and script are then opened so nobody can read the script and write the
    // stderr file.
    if (as == RunAs::OrdinaryUser && IsRoot()) {
      std::filesystem::permissions(scratch.path(), std::filesystem::perms::all);
      std::filesystem::permissions(scriptFile, std::filesystem::perms::all);
      command += "setpriv --reuid=" + std::to_string(kNobody) +
                 " --regid=" + std::to_string(kNobody) + " --clear-groups ";
    }
    command += "bash '" + scriptFile.string() + "' 2>'" + errorFile.string() + "'";
    const int status = std::system(command.c_str());
    ShellOutcome outcome;
    // Follows the shell's convention for a process killed by a signal: 128 plus the signal number,
    // so SIGKILL (9) gives 137.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.standardError = scratch.Read("stderr");
    return outcome;
  }

  // Walks folder_ recursively for names containing ".vornel-", the marker these tests expect on
  // the binary's temporary files.
  std::vector<std::string> TemporaryFilesLeft() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      if (Contains(entry.path().filename().string(), ".vornel-")) {
        left.push_back(entry.path().string());
      }
    }
    return left;
  }

  TemporaryFolder folder_;
};

TEST_F(OutputSafetyTest, OutputOntoWhatExistsIsWrittenOrRefusedAsTheShellWould) {
  // Used as a file name near the usual 255-byte limit of Linux file systems.
  const std::string longName(250, 'n');
  struct Row {
    const char* what;
    RunAs as;
    std::string setup;
    std::string command;
    int exitStatus;
    std::vector<std::string> messageParts;  // each in the one error line
    std::string check;                      // a bash test of the state afterwards
  } rows[] = {
      {"a character device is written, not replaced",
       RunAs::Self,
       "",
       "$V ok in.txt --output /dev/null",
       0,
       {},
       "[ -c /dev/null ]"},
      {"a named pipe's reader gets the result",
       RunAs::Self,
       "mkfifo pipe",
       "cat pipe > got & $V ok in.txt --output pipe; s=$?; wait; exit $s",
       0,
       {},
       "[ -p pipe ] && [ \"$(cat got)\" = bbb ]"},
      {"a full device is a write error",
       RunAs::Self,
       "",
       "$V ok in.txt --output /dev/full",
       1,
       {"/dev/full", "空き容量"},
       "[ -c /dev/full ]"},
      {"a missing folder is named",
       RunAs::Self,
       "",
       "$V ok in.txt --output no/such/out.txt",
       1,
       {"no/such/out.txt", "フォルダー no/such "},
       "[ ! -e no ]"},
      {"a read-only folder",
       RunAs::OrdinaryUser,
       "mkdir ro && chmod 555 ro",
       "$V ok in.txt --output ro/out.txt",
       1,
       {"ro/out.txt", "ro", "アクセスが拒否"},
       "[ -z \"$(ls -A ro)\" ]"},
      {"the input itself is read before it is replaced",
       RunAs::Self,
       "",
       "$V ok in.txt --output in.txt",
       0,
       {},
       "[ \"$(cat in.txt)\" = bbb ]"},
      {"another user's file keeps its owner, group and mode",
       RunAs::RootOnly,
       "echo old > theirs && chown 65534:65534 theirs && chmod 600 theirs",
       "$V ok in.txt --output theirs",
       0,
       {},
       "[ \"$(stat -c %u:%g:%a theirs)\" = 65534:65534:600 ] && [ \"$(cat theirs)\" = bbb ]"},
      {"a write-protected file is refused",
       RunAs::OrdinaryUser,
       "echo old > prot && chmod 444 prot",
       "$V ok in.txt --output prot",
       1,
       {"prot", "アクセスが拒否"},
       "[ \"$(cat prot)\" = old ] && [ \"$(stat -c %a prot)\" = 444 ]"},
      {"a dangling link creates the file it names",
       RunAs::Self,
       "ln -s target.txt link",
       "$V ok in.txt --output link",
       0,
       {},
       "[ -L link ] && [ \"$(cat target.txt)\" = bbb ]"},
      {"a link to a link is followed to the end",
       RunAs::Self,
       "echo old > end.txt && ln -s end.txt one && ln -s one two",
       "$V ok in.txt --output two",
       0,
       {},
       "[ -L two ] && [ -L one ] && [ \"$(cat end.txt)\" = bbb ]"},
      {"a loop of links is reported as one",
       RunAs::Self,
       "ln -s loop2 loop1 && ln -s loop1 loop2",
       "$V ok in.txt --output loop1",
       1,
       {"loop1", "シンボリックリンクが循環"},
       "[ -L loop1 ] && [ -L loop2 ]"},
      {"a folder is not replaced",
       RunAs::Self,
       "mkdir folder",
       "$V ok in.txt --output folder",
       1,
       {"folder", "フォルダー"},
       "[ -d folder ]"},
      {"a name of 250 bytes",
       RunAs::Self,
       "",
       "$V ok in.txt --output " + longName,
       0,
       {},
       "[ \"$(cat " + longName + ")\" = bbb ]"},
      {"a hard link's other name keeps the old contents",
       RunAs::Self,
       "echo old > out.txt && ln out.txt other.txt",
       "$V ok in.txt --output out.txt",
       0,
       {},
       "[ \"$(cat out.txt)\" = bbb ] && [ \"$(cat other.txt)\" = old ]"},
      {"standard input that is a folder is a read error",
       RunAs::Self,
       "echo old > out.txt",
       "$V ok --output out.txt < .",
       1,
       {"標準入力", "フォルダー"},
       "[ \"$(cat out.txt)\" = old ]"},
      {"closed standard input is a read error",
       RunAs::Self,
       "echo old > out.txt",
       "$V ok --output out.txt <&-",
       1,
       {"標準入力", "閉じられて"},
       "[ \"$(cat out.txt)\" = old ]"},
      {"a full standard output gives the reason",
       RunAs::Self,
       "",
       "$V ok in.txt > /dev/full",
       1,
       {"標準出力", "空き容量"},
       "true"},
      {"a named pipe is read as an input file",
       RunAs::Self,
       "mkfifo feed",
       "printf aa > feed & $V ok feed --output out.txt; s=$?; wait; exit $s",
       0,
       {},
       "[ \"$(cat out.txt)\" = bb ]"},
      {"--list with an unreadable dic/ is an error",
       RunAs::OrdinaryUser,
       "chmod 000 dic",
       "$V --list",
       1,
       {"dic", "アクセスが拒否"},
       "chmod 755 dic"},
      {"closed standard output is a write error",
       RunAs::Self,
       "",
       "$V ok in.txt >&-",
       1,
       {"標準出力", "閉じられて"},
       "true"},
  };
  // All rows share folder_ and its files, so each row uses its own names. State a row leaves
  // behind remains for the rows after it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A plain message and continue are used rather than GTEST_SKIP, which would end the whole test
    // and skip the remaining rows.
    if (row.as == RunAs::RootOnly && !IsRoot()) {
      std::cout << "[  SKIPPED ] " << row.what << ": needs root to own another user's file\n";
      continue;
    }
    // Setup always runs as this process's user, even for OrdinaryUser rows, so root can chown and
    // chmod before permissions are dropped for the command.
    ASSERT_EQ(Shell(row.setup).exitStatus, 0);
    const ShellOutcome outcome = Shell(row.command, row.as);
    EXPECT_EQ(outcome.exitStatus, row.exitStatus) << outcome.standardError;
    if (row.exitStatus == 0) {
      // A successful run must print nothing at all on standard error.
      EXPECT_EQ(outcome.standardError, "");
    }
    for (const std::string& part : row.messageParts) {
      EXPECT_THAT(outcome.standardError, HasSubstr(part));
    }
    // The check also runs as this process's user. The --list row's check restores dic so later
    // rows, and the folder's removal, can read it.
    EXPECT_EQ(Shell(row.check).exitStatus, 0) << row.check;
    // Checked after every row, failing rows included.
    EXPECT_THAT(TemporaryFilesLeft(), ::testing::IsEmpty());
  }
}

// Reading never takes in what could not be written back, and a byte order mark is dropped
// at a file's start only.
TEST_F(OutputSafetyTest, CodePageFaultsThroughTheBinary) {
  // Each row's check sees out as it stood after the command; out holds "old" before every row.
  const struct {
    const char* what;
    std::string command;
    int exitStatus;
    std::vector<std::string> messageParts;
    std::string check;
  } rows[] = {
      {"EUC-JP 8E E0",
       "printf 'a\\x8e\\xe0' > t && $V ok t --encoding euc-jp --output out",
       1,
       {"t: 2 バイト目に euc-jp"},
       "[ \"$(cat out)\" = old ]"},
      {"EUC-JP 8E E1",
       "printf '\\x8e\\xe1' > t && $V ok t --encoding euc-jp --output out",
       1,
       {"t: 1 バイト目に euc-jp"},
       "[ \"$(cat out)\" = old ]"},
      {"EUC-JP 8E E2",
       "printf 'aa\\x8e\\xe2' | $V ok --encoding euc-jp --output out",
       1,
       {"標準入力: 3 バイト目に euc-jp"},
       "[ \"$(cat out)\" = old ]"},
      {"EUC-JP AD A1, NEC row 13, which the C library does not read",
       "printf '\\xa4\\xa2\\xad\\xa1' > t && $V ok t --encoding euc-jp --output out",
       1,
       {"t: 3 バイト目に euc-jp"},
       "[ \"$(cat out)\" = old ]"},
      {"EUC-JP 8F A2 C3 reads as the C library reads it and writes back",
       "printf '\\xa4\\xa2\\x8f\\xa2\\xc3' > t && $V ok t --encoding euc-jp --output out",
       0,
       {},
       "cmp -s out t"},
      {"UTF-8 with one bad byte names both readings",
       "printf '\\xe3\\x81\\x82\\xff' > t && $V ok t --output out",
       1,
       {"t: UTF-8 としては 4 バイト目、cp932 としては 3 バイト目"},
       "[ \"$(cat out)\" = old ]"},
      {"a byte order mark inside a dictionary is a character",
       "printf '\\xef\\xbb\\xbfa\\tb\\n\\xef\\xbb\\xbfc\\tX\\n' > dic/bom.dic && "
       "printf 'ac\\xef\\xbb\\xbfc' | $V bom --output out",
       0,
       {},
       "[ \"$(cat out)\" = bcX ]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Resetting out before each row lets a failing row prove that nothing was written over it.
    ASSERT_EQ(Shell("echo old > out").exitStatus, 0);
    const ShellOutcome outcome = Shell(row.command);
    EXPECT_EQ(outcome.exitStatus, row.exitStatus) << outcome.standardError;
    for (const std::string& part : row.messageParts) {
      EXPECT_THAT(outcome.standardError, HasSubstr(part));
    }
    EXPECT_EQ(Shell(row.check).exitStatus, 0) << row.check;
  }
}

TEST_F(OutputSafetyTest, RunningOutOfMemoryIsAClearFailureThatKeepsTheOldOutput) {
  if (UnderAddressSanitizer()) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
  }
  // Every "a" becomes 1000 characters: 1 MB of input needs 1 GB, far over the limit.
  folder_.Write("dic/grow.dic", "a\t" + std::string(1000, 'x') + "\n");
  folder_.Write("big.txt", std::string(1000000, 'a'));
  const ShellOutcome outcome =
      Shell("echo old > out.txt && ulimit -v 250000 && $V grow big.txt --output out.txt");
  EXPECT_EQ(outcome.exitStatus, 1) << outcome.standardError;
  EXPECT_THAT(outcome.standardError, HasSubstr("メモリが足りない"));
  // "terminate" is what the C++ runtime prints when an exception escapes, so its absence means the
  // failure was handled and reported.
  EXPECT_THAT(outcome.standardError, Not(HasSubstr("terminate")));
  EXPECT_EQ(folder_.Read("out.txt"), "old\n");
  // The failed run must leave no temporary file behind.
  EXPECT_THAT(TemporaryFilesLeft(), ::testing::IsEmpty());
}

// The signal arrives while the temporary file is being written: it is removed, the old
// output stays, and the process ends by that signal.
TEST_F(OutputSafetyTest, SignalsDuringALargeWriteLeaveNoTemporaryFile) {
  // Each "a" grows to 40 bytes, so the first input of 2^19 bytes (524288) produces 20971520 bytes
  // of output, enough for a write that can be caught mid-way.
  folder_.Write("dic/grow.dic", "a\t" + std::string(40, 'x') + "\n");
  folder_.Write("out.txt", "old");
  // inputSize is shared by all three signals and doubles after every attempt, even a successful
  // one, so later signals start with larger inputs.
  std::size_t inputSize = std::size_t{1} << 19;
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    bool caught = false;
    for (int attempt = 0; attempt < 4 && !caught; ++attempt, inputSize *= 2) {
      folder_.Write("big.txt", std::string(inputSize, 'a'));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      // In the child, exit codes 126 and 127 mark a failed chdir or exec before the binary ever
      // ran.
      if (child == 0) {
        if (::chdir(folder_.path().c_str()) != 0) ::_exit(126);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl("./vornel", "vornel", "grow", "big.txt", "--output", "out.txt", nullptr);
        ::_exit(127);
      }
      int status = 0;
      // Polls every 200 microseconds. The signal is sent as soon as a temporary file appears; a
      // child that exits first ends the loop uncaught.
      for (;;) {
        if (!TemporaryFilesLeft().empty()) {
          ::kill(child, signalNumber);
          caught = true;
          break;
        }
        if (::waitpid(child, &status, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (!caught) continue;  // finished before the write was seen: a larger input
      // A blocking wait reaps the signalled child and yields its final status.
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // The rename came first after all: try again with a larger input.
        caught = false;
        folder_.Write("out.txt", "old");
        continue;
      }
      // The process must have ended by the very signal that was sent, not by a normal exit.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
      EXPECT_EQ(folder_.Read("out.txt"), "old");
      EXPECT_THAT(TemporaryFilesLeft(), ::testing::IsEmpty());
    }
    // Fails only if none of the four attempts, up to 2^22 bytes of input for the first signal, saw
    // a temporary file in time.
    EXPECT_TRUE(caught) << "the temporary file was never seen";
  }
}

}  // namespace
}  // namespace vornel::cli
