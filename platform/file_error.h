#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vornel::platform {

// A file that could not be opened, read or written. Carries the file's name and the
// reason in Japanese, ready for a message box or a line on standard error.
class FileError : public std::runtime_error {
 public:
  FileError(std::filesystem::path file, std::string reason);

  const std::filesystem::path& file() const { return file_; }
  const std::string& reason() const { return reason_; }

  // From an errno value: "ファイルが見つかりません。" for ENOENT and so on.
  static FileError FromErrno(const std::filesystem::path& file, int errorNumber);

 private:
  std::filesystem::path file_;
  std::string reason_;
};

// The reason an errno value gives, as a Japanese sentence for messages. The values that
// files, folders, devices and pipes commonly give have their own text; any other falls back
// to the system's text in parentheses.
// Example: ReasonForErrno(ELOOP) == "シンボリックリンクが循環しています。"
std::string ReasonForErrno(int errorNumber);

}  // namespace vornel::platform
