#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vornel::platform {

// The environment variables that decide where dictionaries are searched for, as the XDG
// base directory rules read them. Unset and empty mean the same.
struct DictionaryEnvironment {
  std::string home;
  std::string xdgDataHome;
  std::string xdgDataDirs;

  // HOME, XDG_DATA_HOME and XDG_DATA_DIRS of the running process.
  static DictionaryEnvironment FromProcess();
};

// One dictionary of the list: its entry name and the file it is read from.
struct DictionaryEntry {
  std::string name;            // the file name's bytes without ".dic", as listed
  std::filesystem::path file;  // the file itself, built from the bytes found on disk

  // The file name with its extension ("neko.dic"), as the file system spells it.
  std::string fileName() const { return file.filename().string(); }
};

// Where the three programs find their dictionaries, and the one rule for listing and
// opening them. The folders, in order:
//   1. the program's own folder (vornelpad: dic/ of the start folder; vornelnav: dic/
//      beside the program; vornel: dic/ of the current folder),
//   2. the user's folder, $XDG_DATA_HOME/vornel/dic (default ~/.local/share/vornel/dic),
//   3. vornel/dic under each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share),
//      where the package installs the samples.
// Relative paths in the XDG variables are ignored, as those rules require. A folder that is
// missing, unreadable or not a folder holds nothing and is skipped without a message.
//
// Example: with program folder "dic", HOME=/home/u and XDG_DATA_DIRS unset, the folders are
// dic, /home/u/.local/share/vornel/dic, /usr/local/share/vornel/dic, /usr/share/vornel/dic.
class DictionarySearch {
 public:
  DictionarySearch(const std::filesystem::path& programFolder,
                   const DictionaryEnvironment& environment);
  // The folders for the running process's environment.
  explicit DictionarySearch(const std::filesystem::path& programFolder)
      : DictionarySearch(programFolder, DictionaryEnvironment::FromProcess()) {}

  const std::vector<std::filesystem::path>& folders() const { return folders_; }

  // Where a user puts a dictionary of their own: the user's folder, or the program's folder
  // when no home folder is known.
  const std::filesystem::path& userFolder() const { return userFolder_; }

  // Every regular file (symbolic links followed) whose name ends in ".dic" in any case, in
  // every folder. A name is listed once: an earlier folder's entry hides a later folder's
  // entry of the same name without regard to case; within one folder, names that differ
  // in case are all listed. Sorted as a list box sorts (SortLikeListBox).
  // Example: dic/{b.dic,A.DIC} and ~/.local/share/vornel/dic/{a.dic,c.dic} list
  // "A" (from dic/), "b", "c".
  std::vector<DictionaryEntry> List() const;

  // The file of an entry name: in the first folder holding a regular file NAME.dic, the one
  // spelt exactly so, else the first one whose name matches without regard to case.
  // Nothing when no folder holds one. Example: Find("Neko") finds dic/neko.dic.
  std::optional<std::filesystem::path> Find(const std::string& name) const;

 private:
  std::vector<std::filesystem::path> folders_;
  std::filesystem::path userFolder_;
};

// The message shown when no folder holds a dictionary: the folders searched, one a line,
// and where to put a file.
std::string NoDictionaryMessage(const DictionarySearch& search);

// The folders searched, one a line and indented, for messages.
std::string SearchedFoldersText(const DictionarySearch& search);

}  // namespace vornel::platform
