#include "cli/dictionary_argument.h"

#include <string>
#include <system_error>

#include "cli/messages.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "platform/file_error.h"

namespace vornel::cli {

bool NamesDictionaryFile(std::string_view argument) {
  return argument.find('/') != std::string_view::npos || platform::HasDicExtension(argument);
}

std::filesystem::path ResolveDictionaryArgument(std::string_view argument) {
  // A relative program folder keeps messages naming files as the user would write them
  // ("dic/kana.dic").
  const platform::DictionarySearch search(platform::kDictionaryFolderName);
  if (NamesDictionaryFile(argument)) {
    const std::filesystem::path path(argument);
    std::error_code ignored;
    // A bare "NAME.dic" that is not in the current folder is the dictionary NAME.
    if (argument.find('/') == std::string_view::npos && !std::filesystem::exists(path, ignored)) {
      if (auto found = search.Find(platform::WithoutDicExtension(std::string(argument)))) {
        return *found;
      }
    }
    return path;
  }
  const std::string entry(argument);
  if (auto found = search.Find(entry)) return *found;
  throw platform::FileError(
      std::filesystem::path(platform::kDictionaryFolderName) / (entry + ".dic"),
      Text(MessageId::DictionaryNotFound,
           {platform::DisplayFileName(entry), platform::SearchedFoldersText(search)}));
}

void LoadDictionaryArgument(converter::PairList& pairs, std::string_view argument,
                            const platform::TextEncoding& encoding) {
  converter::LoadDictionary(pairs, ResolveDictionaryArgument(argument), encoding);
}

}  // namespace vornel::cli
