#pragma once

#include <filesystem>
#include <string>

#include "converter/engine/pair_list.h"
#include "platform/code_page.h"

namespace vornel::converter {

// The dictionary file for a list entry: baseDirectory/dic/ENTRY.dic, or the file of that
// folder whose name matches without regard to case when no exact match exists.
std::filesystem::path SelectedDictionaryPath(const std::filesystem::path& baseDirectory,
                                             const std::string& entry);

// Loads the dictionary of a list entry (see SelectedDictionaryPath) into the pairs.
// Throws platform::FileError, leaving the pairs as they were, when it cannot be opened.
void LoadSelectedDictionary(
    PairList& pairs, const std::filesystem::path& baseDirectory, const std::string& entry,
    const platform::TextEncoding& encoding = platform::TextEncoding::System());

}  // namespace vornel::converter
