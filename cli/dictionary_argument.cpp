#include "cli/dictionary_argument.h"

#include <string>

#include "converter/engine/dictionary_loader.h"
#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "platform/file_error.h"

namespace vornel::cli {

bool NamesDictionaryFile(std::string_view argument) {
  return argument.find('/') != std::string_view::npos || platform::HasDicExtension(argument);
}

std::filesystem::path ResolveDictionaryArgument(std::string_view argument) {
  if (NamesDictionaryFile(argument)) return std::filesystem::path(argument);
  // A relative program folder keeps messages naming files as the user would write them
  // ("dic/kana.dic").
  const platform::DictionarySearch search(platform::kDictionaryFolderName);
  const std::string entry(argument);
  if (auto found = search.Find(entry)) return *found;
  throw platform::FileError(
      std::filesystem::path(platform::kDictionaryFolderName) / (entry + ".dic"),
      "ファイルが見つかりません。辞書「" + platform::DisplayFileName(entry) +
          "」は次のフォルダーのどれにもありません:\n" + platform::SearchedFoldersText(search));
}

void LoadDictionaryArgument(converter::PairList& pairs, std::string_view argument,
                            const platform::TextEncoding& encoding) {
  converter::LoadDictionary(pairs, ResolveDictionaryArgument(argument), encoding);
}

}  // namespace vornel::cli
