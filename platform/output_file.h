#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace vornel::platform {

// Writes the bytes as the file's new contents, so that a failed write never damages what
// was there. Throws FileError naming the path (and the folder, when that is what is
// missing) on failure.
// - A symbolic link is followed to the file it names, also when that does not exist yet
//   (a dangling link creates its target); a loop of links is an error.
// - A regular file is replaced atomically: the bytes go to a short hidden temporary file in
//   the same folder, reach the disk, and are renamed over it. The old file keeps its mode,
//   and its owner and group where the process may set them; a file the process may not
//   write is refused as the shell's ">" refuses it. Other hard links to the old file keep
//   the old contents. The temporary file is removed on every error path, and on SIGINT,
//   SIGTERM and SIGHUP, after which the process ends by that signal.
// - Anything else that exists (a character device, a named pipe, a socket) is opened and
//   written as it is, as the shell's ">" writes it: /dev/null stays a device, a pipe's
//   reader gets the bytes, and a write error such as /dev/full's is reported.
// Example: WriteFileReplacing("out.txt", "text") leaves out.txt holding exactly "text".
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// WriteFileReplacing in steps, for output written while it is produced: the constructor
// opens the temporary file (or the device, pipe or socket), Write adds bytes, Commit makes
// them the file's contents. Destroyed without Commit (an error on the way), a regular file
// keeps its old contents and the temporary file is removed. Throws FileError as
// WriteFileReplacing does.
// Example: FileReplacement out("out.txt"); out.Write("a"); out.Write("b"); out.Commit();
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  struct Target;
  std::unique_ptr<Target> target_;
};

}  // namespace vornel::platform
