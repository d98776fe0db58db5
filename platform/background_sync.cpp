/*
 * Syncs a file descriptor's data on a worker thread started by the constructor. Request sets a
 * pending flag under the mutex and wakes the thread. Run then does one fdatasync for however many
 * requests came in since its last wake-up, retries it on EINTR and keeps only the first errno.
 * Stop sets stopping_, joins the thread and returns that errno.
 */
#include "platform/background_sync.h"

#include <unistd.h>

#include <cerrno>

namespace vornel::platform {

BackgroundSync::BackgroundSync(int fd) : fd_(fd), thread_([this] { Run(); }) {}

BackgroundSync::~BackgroundSync() {
  Stop();
}

void BackgroundSync::Request() {
  {
    const std::lock_guard lock(mutex_);
    pending_ = true;
  }
  requested_.notify_one();
}

int BackgroundSync::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  requested_.notify_one();
  // The joinable check lets the destructor call Stop again after an explicit Stop without joining
  // twice.
  if (thread_.joinable()) thread_.join();
  const std::lock_guard lock(mutex_);
  return firstError_;
}

void BackgroundSync::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    requested_.wait(lock, [this] { return pending_ || stopping_; });
    // pending_ is tested before stopping_, so a Request made just before Stop still gets its sync
    // before the thread ends.
    if (!pending_) return;
    pending_ = false;
    // The mutex is released during fdatasync so that Request and Stop do not block behind a slow
    // sync.
    lock.unlock();
    int result;
    do {
      result = ::fdatasync(fd_);
    } while (result != 0 && errno == EINTR);
    const int error = result != 0 ? errno : 0;
    lock.lock();
    if (firstError_ == 0) firstError_ = error;
  }
}

}  // namespace vornel::platform
