/*
 * Maps a dictionary list entry to its file in the base directory's dictionary folder and loads
 * that file through LoadDictionary.
 */
#include "converter/engine/selected_dictionary.h"

#include "converter/engine/dictionary_loader.h"
#include "platform/dictionary_folder.h"

namespace vornel::converter {

std::filesystem::path SelectedDictionaryPath(const std::filesystem::path& baseDirectory,
                                             const std::string& entry) {
  // The ".dic" suffix is appended to the entry as given, so an entry "main" is looked up as
  // "main.dic" before any case-insensitive match.
  return platform::FindIgnoringCase(baseDirectory / platform::kDictionaryFolderName /
                                    (entry + ".dic"));
}

void LoadSelectedDictionary(PairList& pairs, const std::filesystem::path& baseDirectory,
                            const std::string& entry, const platform::TextEncoding& encoding) {
  LoadDictionary(pairs, SelectedDictionaryPath(baseDirectory, entry), encoding);
}

}  // namespace vornel::converter
