#pragma once

#include <filesystem>
#include <streambuf>
#include <string>

namespace vornel::platform {

// Which of the standard descriptors (0, 1, 2) the process was started with closed.
struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool errors = false;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes its number (a message meant for standard error must never land
// in an output file). Returns which were closed; call it first thing in main.
ClosedStandardDescriptors ReopenClosedStandardDescriptors();

// A stream buffer that reads a file descriptor in large blocks. A read error (a folder as
// standard input, a closed descriptor, an I/O error) throws FileError naming the stream,
// which an istream with exceptions(badbit) hands on unchanged.
// Example: DescriptorInputBuffer buffer(0, "標準入力"); std::istream in(&buffer);
//          in.exceptions(std::ios::badbit);
class DescriptorInputBuffer : public std::streambuf {
 public:
  // closed: the descriptor was closed at start (see ReopenClosedStandardDescriptors), so
  // any read fails as a read of a closed descriptor does.
  DescriptorInputBuffer(int fd, std::filesystem::path name, bool closed = false);

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* destination, std::streamsize count) override;
  // For a regular file (input redirected from one), the bytes left in it; 0 (unknown)
  // otherwise.
  std::streamsize showmanyc() override;

 private:
  std::size_t ReadSome(char* destination, std::size_t count);

  int fd_;
  std::filesystem::path name_;
  bool closed_;
  std::string buffer_;
};

// A stream buffer that writes a file descriptor. A write error (a full disk, a closed
// descriptor) throws FileError naming the stream with the reason, which an ostream with
// exceptions(badbit) hands on unchanged.
class DescriptorOutputBuffer : public std::streambuf {
 public:
  DescriptorOutputBuffer(int fd, std::filesystem::path name, bool closed = false);

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* source, std::streamsize count) override;
  int sync() override;

 private:
  void WriteOut(const char* source, std::size_t count);
  void Drain();

  int fd_;
  std::filesystem::path name_;
  bool closed_;
  std::string buffer_;
};

}  // namespace vornel::platform
