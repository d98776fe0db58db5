#pragma once

#include <string>

namespace vornel::platform {

// Creates a temporary file that SIGINT, SIGTERM and SIGHUP remove before they end the
// process, so that an interrupted write leaves nothing behind. While one exists, each of
// those signals whose action is the default one gets a handler that removes the file and
// then ends the process by the same signal (so the exit status is the signal's). Signals
// that are ignored (as under nohup) or handled by the program are left alone. One such file
// at a time is covered; a second one at the same time is still created and removed on
// every path but Release, only not on a signal.
// Example: InterruptCleanup temporary("dir/.vornel-XXXXXX"); write temporary.fd(); then
// temporary.RenameTo("dir/out.txt").
class InterruptCleanup {
 public:
  // Creates the file from a mkstemp pattern (ending in "XXXXXX"). On failure fd() is -1 and
  // error() holds errno.
  explicit InterruptCleanup(std::string pattern);
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  // Closes and removes the file unless RenameTo succeeded.
  ~InterruptCleanup();

  int fd() const { return fd_; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }

  // Closes the file, reporting (as errno) a failure of the close itself.
  bool Close();
  // Renames the file to target with the signals held back, so that the file is either
  // renamed or removed, never left behind. False with errno set on failure (the file is
  // then still removed by the destructor).
  bool RenameTo(const std::string& target);

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool registered_ = false;
  bool removed_ = false;
};

}  // namespace vornel::platform
