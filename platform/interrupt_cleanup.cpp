/*
 * Creates a temporary file with mkostemp and, for one such file at a time, registers its path in
 * process-wide plain memory. A handler for SIGINT, SIGTERM and SIGHUP reads that path, unlinks the
 * file and then re-raises the signal. Every change to the path, to the armed flag and to the
 * handlers happens with those signals blocked in the calling thread. The constructor arms and
 * installs, RenameTo disarms, and the destructor disarms, restores the previous actions and frees
 * the slot.
 */
#include "platform/interrupt_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vornel::platform {
namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kMaxPath = 4096;

// What the signal handler may touch: plain memory, set while the signals are held back.
char registeredPath[kMaxPath + 1];
// Read by the handler, and cleared once the file is renamed or gone, so that the handler then
// unlinks nothing.
volatile sig_atomic_t registeredArmed = 0;
struct sigaction previousActions[std::size(kCleanedSignals)];
bool installed[std::size(kCleanedSignals)];
// Held by the one InterruptCleanup whose path is registered; any other one skips registration.
std::atomic<bool> slotTaken{false};

extern "C" void RemoveAndEndBySignal(int signalNumber) {
  const int savedErrno = errno;
  if (registeredArmed) ::unlink(registeredPath);
  // SA_RESETHAND has restored the default action; the signal is held back until this
  // handler returns and then ends the process with its own status.
  ::raise(signalNumber);
  errno = savedErrno;
}

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while it lives.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kCleanedSignals) sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kCleanedSignals); ++i) {
    installed[i] = false;
    if (sigaction(kCleanedSignals[i], nullptr, &previousActions[i]) != 0) continue;
    // Only the default action is replaced, so ignored signals and the program's own handlers stay.
    // SA_SIGINFO is checked because its handler may share storage with sa_handler.
    if (previousActions[i].sa_handler != SIG_DFL ||
        (previousActions[i].sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RemoveAndEndBySignal;
    sigemptyset(&action.sa_mask);
    // The other two signals wait while the handler runs, so a second one cannot end the process
    // before the unlink.
    for (int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    installed[i] = sigaction(kCleanedSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < std::size(kCleanedSignals); ++i) {
    if (installed[i]) sigaction(kCleanedSignals[i], &previousActions[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace

InterruptCleanup::InterruptCleanup(std::string pattern) : path_(std::move(pattern)) {
  const HeldSignals held;
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    removed_ = true;
    return;
  }
  // registeredPath holds the path with its terminator only up to kMaxPath bytes. A longer path, or
  // a second file while one is registered, is still removed by the destructor but not on a signal.
  if (path_.size() <= kMaxPath && !slotTaken.exchange(true)) {
    std::memcpy(registeredPath, path_.c_str(), path_.size() + 1);
    registeredArmed = 1;
    InstallHandlers();
    registered_ = true;
  }
}

InterruptCleanup::~InterruptCleanup() {
  const HeldSignals held;
  if (fd_ >= 0) ::close(fd_);
  if (!removed_) ::unlink(path_.c_str());
  if (registered_) {
    registeredArmed = 0;
    RestoreHandlers();
    slotTaken.store(false);
  }
}

bool InterruptCleanup::Close() {
  const int result = ::close(fd_);
  // fd_ is cleared even when close fails, so the destructor never closes it again.
  fd_ = -1;
  return result == 0;
}

bool InterruptCleanup::RenameTo(const std::string& target) {
  const HeldSignals held;
  if (::rename(path_.c_str(), target.c_str()) != 0) return false;
  removed_ = true;
  // Disarming keeps a later signal from unlinking whatever then has the old name. registered_
  // stays set, so the destructor still restores the handlers.
  registeredArmed = 0;
  return true;
}

}  // namespace vornel::platform
