#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vornel::cli {

// The entries of a dictionary folder as the converter's list shows them: every "*.dic"
// (any case, folders included) without its extension, sorted without regard to case.
// A missing folder gives an empty list. Example: b.dic, A.DIC, c.dic give "A", "b", "c".
std::vector<std::string> ListDictionaryEntries(const std::filesystem::path& folder);

}  // namespace vornel::cli
