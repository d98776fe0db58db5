#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vornel::platform {

// An open file read piece by piece. Only regular files are opened unless
// AllowReadingSpecialFiles said otherwise (see ReadFileBytes, which reads through this).
// Throws FileError naming the path when the file cannot be opened (missing, no permission, a
// folder, a pipe where only regular files are read) or read.
// Example: FileByteReader reader("in.txt"); std::string bytes;
//          while (reader.ReadInto(bytes, 1 << 20) != 0) {}
class FileByteReader {
 public:
  explicit FileByteReader(const std::filesystem::path& path);
  ~FileByteReader();
  FileByteReader(const FileByteReader&) = delete;
  FileByteReader& operator=(const FileByteReader&) = delete;

  // The size of a regular file when it was opened; nothing for a pipe or device.
  std::optional<std::size_t> SizeHint() const { return sizeHint_; }

  // Appends up to count bytes to bytes, reading until count bytes came or the file ended;
  // returns how many came (0 at the end).
  std::size_t ReadInto(std::string& bytes, std::size_t count);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::optional<std::size_t> sizeHint_;
};

}  // namespace vornel::platform
