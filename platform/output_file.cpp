#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "platform/background_sync.h"
#include "platform/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/message_language.h"

namespace vornel::platform {
namespace {

// Linux gives up on the same number of links in one lookup (MAXSYMLINKS).
constexpr int kMaxSymbolicLinks = 40;

// The short temporary name keeps every output name that the folder accepts (up to 255
// bytes) writable: a name derived from the output's own would be too long for the longest.
constexpr std::string_view kTemporaryName = ".vornel-XXXXXX";

// Bytes written to a temporary file between two syncs in the background (see BackgroundSync).
constexpr off_t kBackgroundSyncBytes = off_t{8} << 20;

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The file that writing to path changes: path itself, or the end of its chain of symbolic
// links, which need not exist yet. Fills status when that file exists.
std::filesystem::path FollowLinks(const std::filesystem::path& requested, struct stat& status,
                                  bool& exists) {
  std::filesystem::path path = requested;
  for (int hops = 0; hops <= kMaxSymbolicLinks; ++hops) {
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) throw FileError::FromErrno(requested, errno);
      exists = false;
      return path;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      return path;
    }
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                       '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) throw FileError::FromErrno(requested, errno);
    target.resize(static_cast<std::size_t>(length));
    const std::filesystem::path next(target);
    path = next.is_absolute() ? next : FolderOf(path) / next;
  }
  throw FileError::FromErrno(requested, ELOOP);
}

void WriteAllTo(int fd, std::string_view bytes, const std::filesystem::path& name) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(name, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Why a new file cannot be created in folder, or nothing when it may be tried.
void CheckFolder(const std::filesystem::path& folder, const std::filesystem::path& name) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      throw FileError(name,
                      Localized("書き込み先のフォルダー " + folder.string() + " が見つかりません。",
                                "the folder " + folder.string() + " does not exist"));
    }
    throw FileError(name, Localized("書き込み先のフォルダー ", "the folder ") + folder.string() +
                              ": " + ReasonForErrno(errno));
  }
  if (!S_ISDIR(status.st_mode)) {
    throw FileError(name,
                    Localized("書き込み先の " + folder.string() + " はフォルダーではありません。",
                              folder.string() + " is not a folder"));
  }
}

// Opens a device, named pipe or socket to be written in place, as the shell's ">" does.
int OpenInPlace(const std::filesystem::path& target, const std::filesystem::path& name) {
  int fd;
  do {
    fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw FileError::FromErrno(name, errno);
  return fd;
}

// Creates the temporary file that will replace target, with the mode (and the owner and
// group where permitted) the new contents must have.
std::unique_ptr<InterruptCleanup> OpenReplacement(const std::filesystem::path& target,
                                                  const struct stat* existing,
                                                  const std::filesystem::path& name) {
  const std::filesystem::path folder = FolderOf(target);
  // The shell's ">" refuses a file the user may not write; so does this, although the
  // rename would be allowed by the folder's permissions.
  if (existing != nullptr && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    throw FileError::FromErrno(name, errno);
  }
  if (existing == nullptr) CheckFolder(folder, name);

  auto temporary = std::make_unique<InterruptCleanup>((folder / kTemporaryName).string());
  if (temporary->fd() < 0) {
    if (temporary->error() == EACCES || temporary->error() == EROFS) {
      const std::string reason = ReasonForErrno(temporary->error());
      throw FileError(
          name, Localized("書き込み先のフォルダー " + folder.string() + " に書き込めません (" +
                              reason + ")",
                          "the folder " + folder.string() + " cannot be written (" + reason + ")"));
    }
    throw FileError::FromErrno(name, temporary->error());
  }

  mode_t mode;
  if (existing != nullptr) {
    // The owner first: changing it clears the set-user-ID and set-group-ID bits.
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
      if (::fchown(temporary->fd(), existing->st_uid, existing->st_gid) != 0) {
        // Not permitted for the owner (not root): keep at least the group if allowed.
        [[maybe_unused]] const int ignored =
            ::fchown(temporary->fd(), static_cast<uid_t>(-1), existing->st_gid);
      }
    }
    mode = existing->st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(temporary->fd(), mode) != 0) throw FileError::FromErrno(name, errno);
  return temporary;
}

}  // namespace

struct FileReplacement::Target {
  std::filesystem::path name;                   // as the caller gave it, for messages
  std::filesystem::path target;                 // the file the links lead to
  std::unique_ptr<InterruptCleanup> temporary;  // for a regular file
  int inPlace = -1;                             // for anything else
  off_t written = 0;                            // bytes written to the temporary file
  off_t syncRequested = 0;                      // of them, asked to be synced in the background
  bool backgroundSyncFailed = false;            // no thread could be started for it
  // Last, so that it stops before the temporary file is closed.
  std::unique_ptr<BackgroundSync> backgroundSync;
  ~Target() {
    if (inPlace >= 0) ::close(inPlace);
  }
  int fd() const { return temporary ? temporary->fd() : inPlace; }
};

FileReplacement::FileReplacement(const std::filesystem::path& path)
    : target_(std::make_unique<Target>()) {
  target_->name = path;
  struct stat status {};
  bool exists = false;
  target_->target = FollowLinks(path, status, exists);
  if (!exists) {
    target_->temporary = OpenReplacement(target_->target, nullptr, path);
  } else if (S_ISDIR(status.st_mode)) {
    throw FileError::FromErrno(path, EISDIR);
  } else if (S_ISREG(status.st_mode)) {
    target_->temporary = OpenReplacement(target_->target, &status, path);
  } else {
    target_->inPlace = OpenInPlace(target_->target, path);
  }
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::Write(std::string_view bytes) {
  WriteAllTo(target_->fd(), bytes, target_->name);
  if (!target_->temporary) return;
  // The disk starts on each large piece at once, so that the sync before the rename waits
  // for the last piece only instead of the whole file. Only a hint: its failure changes
  // nothing, as the sync reports any error.
  constexpr std::size_t kWorthStarting = std::size_t{1} << 20;
  if (bytes.size() >= kWorthStarting) {
    ::sync_file_range(target_->fd(), target_->written, static_cast<off_t>(bytes.size()),
                      SYNC_FILE_RANGE_WRITE);
  }
  target_->written += static_cast<off_t>(bytes.size());
  if (target_->written - target_->syncRequested < kBackgroundSyncBytes ||
      target_->backgroundSyncFailed) {
    return;
  }
  if (!target_->backgroundSync) {
    try {
      target_->backgroundSync = std::make_unique<BackgroundSync>(target_->fd());
    } catch (const std::system_error&) {
      target_->backgroundSyncFailed = true;  // the last sync then does all of it
      return;
    }
  }
  target_->backgroundSync->Request();
  target_->syncRequested = target_->written;
}

void FileReplacement::Commit() {
  if (!target_->temporary) {
    const int fd = target_->inPlace;
    target_->inPlace = -1;
    if (::close(fd) != 0 && errno != EINTR) throw FileError::FromErrno(target_->name, errno);
    return;
  }
  InterruptCleanup& temporary = *target_->temporary;
  if (target_->backgroundSync) {
    if (const int error = target_->backgroundSync->Stop()) {
      throw FileError::FromErrno(target_->name, error);
    }
  }
  // The data and the size reach the disk before the rename makes them the file's contents.
  if (::fdatasync(temporary.fd()) != 0 || !temporary.Close()) {
    throw FileError::FromErrno(target_->name, errno);
  }
  if (!temporary.RenameTo(target_->target.string())) {
    throw FileError::FromErrno(target_->name, errno);
  }
}

void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
  FileReplacement replacement(path);
  replacement.Write(bytes);
  replacement.Commit();
}

}  // namespace vornel::platform
