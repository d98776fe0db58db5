/*
 * Lists a folder's .dic files as entry names, with the extension removed, in the order the
 * converter's list box uses.
 */
#include "cli/dictionary_listing.h"

#include "platform/dictionary_folder.h"

namespace vornel::cli {

std::vector<std::string> ListDictionaryEntries(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const std::string& fileName : platform::ListDicFiles(folder)) {
    entries.push_back(platform::WithoutDicExtension(fileName));
  }
  platform::SortLikeListBox(entries);
  return entries;
}

}  // namespace vornel::cli
