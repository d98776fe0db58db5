#include "platform/file_byte_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/grow_for_overwrite.h"
#include "platform/file_error.h"
#include "platform/message_language.h"
#include "platform/text_file.h"

namespace vornel::platform {

FileByteReader::FileByteReader(const std::filesystem::path& path) : path_(path) {
  const bool regularOnly = !SpecialFilesReadable();
  // Without a writer, opening a named pipe waits; with O_NONBLOCK it returns at once, so
  // that it can be refused.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
  if (fd_ < 0) throw FileError::FromErrno(path, errno);
  try {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) throw FileError::FromErrno(path, errno);
    // Linux opens a folder for reading; the read would fail later, so fail the open instead.
    if (S_ISDIR(status.st_mode)) throw FileError::FromErrno(path, EISDIR);
    if (regularOnly && !S_ISREG(status.st_mode)) {
      throw FileError(
          path, Localized("通常のファイルではない (名前付きパイプやデバイスなど) ため開けません。",
                          "it is not a regular file (a named pipe, a device...), so it is not "
                          "opened"));
    }
    if (regularOnly) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    if (S_ISREG(status.st_mode)) sizeHint_ = static_cast<std::size_t>(status.st_size);
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

FileByteReader::~FileByteReader() {
  ::close(fd_);
}

std::size_t FileByteReader::ReadInto(std::string& bytes, std::size_t count) {
  const std::size_t start = bytes.size();
  GrowForOverwrite(bytes, start + count);
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(fd_, bytes.data() + start + filled, count - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes.resize(start + filled);
      throw FileError::FromErrno(path_, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(start + filled);
  return filled;
}

}  // namespace vornel::platform
