#include "cli/dictionary_argument.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "converter/engine/dictionary_loader.h"
#include "converter/engine/selected_dictionary.h"
#include "platform/dictionary_folder.h"

namespace vornel::cli {

namespace {

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

std::filesystem::path EntryPath(const std::string& entry) {
  // An empty base keeps the path relative ("dic/kana.dic"), so messages name it as the
  // user would write it.
  return converter::SelectedDictionaryPath(std::filesystem::path(), entry);
}

}  // namespace

bool NamesDictionaryFile(std::string_view argument) {
  return argument.find('/') != std::string_view::npos ||
         EndsWithIgnoringAsciiCase(argument, ".dic");
}

std::filesystem::path ResolveDictionaryArgument(std::string_view argument) {
  if (!NamesDictionaryFile(argument)) return EntryPath(std::string(argument));
  const std::filesystem::path path(argument);
  std::error_code ignored;
  if (argument.find('/') == std::string_view::npos && !std::filesystem::exists(path, ignored)) {
    const std::filesystem::path entry =
        EntryPath(platform::WithoutDicExtension(std::string(argument)));
    if (std::filesystem::exists(entry, ignored)) return entry;
  }
  return path;
}

void LoadDictionaryArgument(converter::PairList& pairs, std::string_view argument,
                            const platform::TextEncoding& encoding) {
  converter::LoadDictionary(pairs, ResolveDictionaryArgument(argument), encoding);
}

}  // namespace vornel::cli
