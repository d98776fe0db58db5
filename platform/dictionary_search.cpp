/*
 * Builds the ordered list of dictionary folders once, in the constructor, from the program folder
 * and the XDG variables. Every query lists those folders again on each call. List merges all
 * folders, letting an earlier folder's entry hide a later one of the same name without regard to
 * case, and then sorts with ListBoxOrder. Find stops at the first folder that holds a match. The
 * message helpers read folders() and userFolder().
 */
#include "platform/dictionary_search.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dictionary_folder.h"
#include "platform/message_language.h"

namespace vornel::platform {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable gives "", the same as an empty one, and callers treat both as unset.
  return value != nullptr ? value : "";
}

// The XDG rules treat a relative path in these variables as invalid.
bool UsableBase(const std::filesystem::path& base) {
  return !base.empty() && base.is_absolute();
}

std::vector<std::filesystem::path> SplitFolderList(const std::string& list) {
  std::vector<std::filesystem::path> folders;
  std::size_t start = 0;
  // The <= runs one pass after the last colon, so an empty piece can come out; such pieces are not
  // absolute, and UsableBase drops them. Example: "/a::/b" gives "/a", "" and "/b".
  while (start <= list.size()) {
    // When no colon is left, find gives npos; min clamps it to the end, so the last piece runs to
    // the end of the list.
    const std::size_t colon = std::min(list.find(':', start), list.size());
    folders.emplace_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return folders;
}

const std::filesystem::path kVornelDictionaries = std::filesystem::path("vornel") / "dic";

}  // namespace

DictionaryEnvironment DictionaryEnvironment::FromProcess() {
  return {Variable("HOME"), Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS")};
}

DictionarySearch::DictionarySearch(const std::filesystem::path& programFolder,
                                   const DictionaryEnvironment& environment) {
  // The program folder is searched first, even when it is relative.
  folders_.push_back(programFolder);
  std::filesystem::path dataHome = environment.xdgDataHome;
  // Example: XDG_DATA_HOME="rel" with HOME=/home/u falls back to /home/u/.local/share, because a
  // relative value is unusable.
  if (!UsableBase(dataHome) && UsableBase(environment.home)) {
    dataHome = std::filesystem::path(environment.home) / ".local" / "share";
  }
  if (UsableBase(dataHome)) {
    userFolder_ = dataHome / kVornelDictionaries;
    folders_.push_back(userFolder_);
  } else {
    // The program folder is already in folders_, so it is not pushed again.
    userFolder_ = programFolder;
  }
  const std::string dataDirs =
      environment.xdgDataDirs.empty() ? "/usr/local/share:/usr/share" : environment.xdgDataDirs;
  for (const std::filesystem::path& base : SplitFolderList(dataDirs)) {
    if (!UsableBase(base)) continue;
    const std::filesystem::path folder = base / kVornelDictionaries;
    // A folder named twice (XDG_DATA_HOME also in XDG_DATA_DIRS) is searched once.
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
      folders_.push_back(folder);
    }
  }
}

std::vector<DictionaryEntry> DictionarySearch::List() const {
  std::vector<DictionaryEntry> entries;
  for (const std::filesystem::path& folder : folders_) {
    // Only entries from earlier folders can hide a name, so names in the same folder that differ
    // only in case are all kept.
    const std::size_t earlierFolders = entries.size();
    for (const std::string& fileName : ListDicFiles(folder)) {
      std::string name = WithoutDicExtension(fileName);
      const auto earlierEnd = entries.begin() + static_cast<std::ptrdiff_t>(earlierFolders);
      const bool hidden = std::any_of(entries.begin(), earlierEnd, [&](const DictionaryEntry& e) {
        return SameNameIgnoringCase(e.name, name);
      });
      if (!hidden) entries.push_back({std::move(name), folder / fileName});
    }
  }
  // The sort comes after the hiding, so which entry survives depends on folder order, not on the
  // sort.
  std::sort(entries.begin(), entries.end(), [](const DictionaryEntry& a, const DictionaryEntry& b) {
    return ListBoxOrder(a.name, b.name);
  });
  return entries;
}

std::optional<std::filesystem::path> DictionarySearch::Find(const std::string& name) const {
  for (const std::filesystem::path& folder : folders_) {
    std::vector<std::string> matches;
    for (const std::string& fileName : ListDicFiles(folder)) {
      const std::string entry = WithoutDicExtension(fileName);
      // An exact spelling returns at once. Example: Find("neko") with neko.dic and Neko.dic in one
      // folder gives neko.dic.
      if (entry == name) return folder / fileName;
      if (SameNameIgnoringCase(entry, name)) matches.push_back(fileName);
    }
    // Case matches are used only after the whole folder is scanned, so an exact match anywhere in
    // the folder wins; an earlier folder's case match still beats a later folder's exact match.
    if (!matches.empty()) {
      // Of names that differ only in case, the same one every time.
      return folder / *std::min_element(matches.begin(), matches.end());
    }
  }
  return std::nullopt;
}

std::string SearchedFoldersText(const DictionarySearch& search) {
  std::string text;
  for (const std::filesystem::path& folder : search.folders()) {
    // Paths go through DisplayFileName, so bytes that are not UTF-8 show as readable text or \xNN
    // escapes.
    text += "  " + DisplayFileName(folder.string()) + "\n";
  }
  return text;
}

std::string NoDictionaryMessage(const DictionarySearch& search) {
  const std::string folders = SearchedFoldersText(search);
  const std::string userFolder = DisplayFileName(search.userFolder().string());
  return Localized("辞書がありません。次のフォルダーを探しました:\n" + folders +
                       "拡張子 .dic の辞書ファイルを「" + userFolder + "」に置いてください。",
                   "no dictionary. These folders were searched:\n" + folders +
                       "Put dictionary files ending in .dic in \"" + userFolder + "\".");
}

}  // namespace vornel::platform
