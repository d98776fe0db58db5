#include "platform/background_sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/output_file.h"
#include "tests/support/temporary_folder.h"

namespace vornel::platform {
namespace {

using test_support::TemporaryFolder;

TEST(BackgroundSync, SyncsWhileTheCallerWritesAndKeepsTheFirstFailure) {
  TemporaryFolder folder;
  const std::string path = (folder.path() / "f").string();
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(file, 0);
  {
    BackgroundSync sync(file);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(::write(file, "abc", 3), 3);
      sync.Request();
    }
    EXPECT_EQ(sync.Stop(), 0);
    EXPECT_EQ(sync.Stop(), 0);  // stopping twice (and the destructor after it) is harmless
  }
  ::close(file);

  // A pipe cannot be synced: the failure is what Stop reports, however many syncs followed.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  BackgroundSync pipeSync(pipeEnds[1]);
  pipeSync.Request();
  pipeSync.Request();
  EXPECT_EQ(pipeSync.Stop(), EINVAL);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// Output written in large steps is synced in the background on the way; the result is the
// same file, and an output given up keeps the old contents with no temporary file left.
TEST(FileReplacement, LargeOutputWrittenInStepsReplacesTheFileOrNothing) {
  TemporaryFolder folder;
  const auto file = folder.Write("out.txt", "old contents");
  std::string expected;
  {
    FileReplacement output(file);
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
      const std::string step(std::size_t{3} << 20, c);
      output.Write(step);
      expected += step;
    }
    output.Write("end");
    expected += "end";
    output.Commit();
  }
  EXPECT_EQ(folder.Read("out.txt"), expected);

  {
    FileReplacement abandoned(file);
    for (int i = 0; i < 4; ++i) abandoned.Write(std::string(std::size_t{3} << 20, 'x'));
  }
  EXPECT_EQ(folder.Read("out.txt"), expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace vornel::platform
