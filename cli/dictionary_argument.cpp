#include "cli/dictionary_argument.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "converter/engine/dictionary_loader.h"
#include "converter/engine/selected_dictionary.h"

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

}  // namespace

bool NamesDictionaryFile(std::string_view argument) {
  return argument.find('/') != std::string_view::npos ||
         EndsWithIgnoringAsciiCase(argument, ".dic");
}

void LoadDictionaryArgument(converter::PairList& pairs, std::string_view argument,
                            const platform::TextEncoding& encoding) {
  if (NamesDictionaryFile(argument)) {
    converter::LoadDictionary(pairs, std::filesystem::path(argument), encoding);
  } else {
    // An empty base keeps the path relative ("dic/kana.dic"), so messages name it as the
    // user would write it.
    converter::LoadSelectedDictionary(pairs, std::filesystem::path(), std::string(argument),
                                      encoding);
  }
}

}  // namespace vornel::cli
