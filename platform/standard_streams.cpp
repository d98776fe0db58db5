/*
 * Guards the three standard descriptors and wraps raw descriptors as std::streambuf objects with
 * 64 KiB buffers. ReopenClosedStandardDescriptors must run before anything else opens a file,
 * since open takes the lowest free number. Its flags tell each buffer whether its descriptor was
 * closed at start; if so, every read or write fails with EBADF. Reads and writes retry on EINTR
 * and turn any other error into a FileError with the stream's name, and large transfers bypass the
 * buffer.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"

namespace vornel::platform {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 16;

// fcntl failing with EBADF is how a number with nothing open on it shows.
bool IsClosed(int fd) {
  return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

}  // namespace

ClosedStandardDescriptors ReopenClosedStandardDescriptors() {
  ClosedStandardDescriptors closed;
  // Indexed by descriptor number, so flags[fd] is the field for descriptor fd.
  bool* flags[] = {&closed.input, &closed.output, &closed.errors};
  for (int fd = 0; fd <= 2; ++fd) {
    if (!IsClosed(fd)) continue;
    *flags[fd] = true;
    // The lowest free number is taken, which is this one.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return closed;
}

DescriptorInputBuffer::DescriptorInputBuffer(int fd, std::filesystem::path name, bool closed)
    : fd_(fd), name_(std::move(name)), closed_(closed), buffer_(kBlockSize, '\0') {
  // Starts with an empty get area, so the first read goes through underflow.
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

std::size_t DescriptorInputBuffer::ReadSome(char* destination, std::size_t count) {
  if (closed_) throw FileError::FromErrno(name_, EBADF);
  for (;;) {
    const ssize_t got = ::read(fd_, destination, count);
    // Zero means end of input and is returned as it is.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FileError::FromErrno(name_, errno);
  }
}

DescriptorInputBuffer::int_type DescriptorInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::size_t got = ReadSome(buffer_.data(), buffer_.size());
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

std::streamsize DescriptorInputBuffer::showmanyc() {
  struct stat status {};
  // Pipes, terminals and closed descriptors give 0, the streambuf value for unknown.
  if (closed_ || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0 || position >= status.st_size) return 0;
  return static_cast<std::streamsize>(status.st_size - position);
}

std::streamsize DescriptorInputBuffer::xsgetn(char* destination, std::streamsize count) {
  std::streamsize copied = 0;
  // What is buffered first, then large reads straight into place.
  const std::streamsize buffered = std::min<std::streamsize>(count, egptr() - gptr());
  if (buffered > 0) {
    traits_type::copy(destination, gptr(), static_cast<std::size_t>(buffered));
    gbump(static_cast<int>(buffered));
    copied = buffered;
  }
  while (copied < count) {
    const std::size_t got =
        ReadSome(destination + copied, static_cast<std::size_t>(count - copied));
    if (got == 0) break;
    copied += static_cast<std::streamsize>(got);
  }
  return copied;
}

DescriptorOutputBuffer::DescriptorOutputBuffer(int fd, std::filesystem::path name, bool closed)
    : fd_(fd), name_(std::move(name)), closed_(closed), buffer_(kBlockSize, '\0') {
  // The whole buffer is the put area, so overflow is reached only when it is full.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void DescriptorOutputBuffer::WriteOut(const char* source, std::size_t count) {
  if (closed_) throw FileError::FromErrno(name_, EBADF);
  while (count > 0) {
    const ssize_t written = ::write(fd_, source, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(name_, errno);
    }
    source += written;
    count -= static_cast<std::size_t>(written);
  }
}

void DescriptorOutputBuffer::Drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  // Emptied first, so that a failed write is not attempted again by a later flush.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (pending > 0) WriteOut(buffer_.data(), pending);
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type character) {
  Drain();
  if (!traits_type::eq_int_type(character, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
  }
  // not_eof keeps success distinct from eof, even when eof itself was passed for a plain flush.
  return traits_type::not_eof(character);
}

std::streamsize DescriptorOutputBuffer::xsputn(const char* source, std::streamsize count) {
  // A piece that fits is only buffered; a larger one first drains the buffer, which keeps the
  // bytes in order, and then goes out in one write loop.
  if (count <= epptr() - pptr()) {
    traits_type::copy(pptr(), source, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  Drain();
  WriteOut(source, static_cast<std::size_t>(count));
  return count;
}

// Any write error has already thrown, so 0 is the only return.
int DescriptorOutputBuffer::sync() {
  Drain();
  return 0;
}

}  // namespace vornel::platform
