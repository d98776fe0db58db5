#pragma once

#include <filesystem>
#include <string_view>

#include "converter/engine/pair_list.h"
#include "platform/code_page.h"

namespace vornel::cli {

// True when the DICTIONARY argument names a file rather than a dictionary entry: it
// contains "/" or ends in ".dic" in any case. Example: "x/kana" and "Kana.DIC" are paths,
// "kana" is an entry.
bool NamesDictionaryFile(std::string_view argument);

// The file the DICTIONARY argument names: the path itself, or for an entry the file the
// dictionary search finds (dic/ of the current folder first, then the user's and the
// installed folders; see platform::DictionarySearch). Throws platform::FileError naming
// dic/ENTRY.dic and every folder searched when no folder holds the entry. A bare
// "NAME.dic" that is not in the current folder is looked for as the entry NAME.
// Example: "neko.dic" with no such file here gives "dic/neko.dic".
std::filesystem::path ResolveDictionaryArgument(std::string_view argument);

// Loads the dictionary that the argument names (see ResolveDictionaryArgument) into the
// pairs. Throws platform::FileError when the file cannot be found, opened or read.
void LoadDictionaryArgument(converter::PairList& pairs, std::string_view argument,
                            const platform::TextEncoding& encoding);

}  // namespace vornel::cli
