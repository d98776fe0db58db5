#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vornel::platform {

// Brings a file's data to the disk on a thread of its own while the caller goes on writing,
// so that the sync that must come last waits only for what was written after the last of
// these. A virtual disk may hold the writes in its host's cache and write them out only when
// asked to sync: that takes time in proportion to the bytes held, tens of milliseconds for
// 64 MB, which the last sync alone would spend after everything else was done.
// The first failure is kept for Stop: a sync reports a write error once per open file, so
// the last sync on the same descriptor would not see one that a background sync took.
// Example:
//   BackgroundSync sync(fd);
//   write(fd, ...); sync.Request();  // returns at once
//   write(fd, ...);
//   if (int error = sync.Stop()) ...  // then fdatasync(fd) for the rest
class BackgroundSync {
 public:
  // fd stays open for as long as this lives. Throws std::system_error when no thread can be
  // started.
  explicit BackgroundSync(int fd);
  // Stops as Stop does.
  ~BackgroundSync();
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Asks for the data written so far to be synced; a sync under way finishes first. Returns
  // at once.
  void Request();
  // Waits for the syncs asked for (the last one then has little left to do) and ends the
  // thread. Returns the errno of the first sync that failed, or 0.
  int Stop();

 private:
  void Run();

  const int fd_;
  std::mutex mutex_;
  std::condition_variable requested_;
  bool pending_ = false;  // these three under mutex_
  bool stopping_ = false;
  int firstError_ = 0;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace vornel::platform
