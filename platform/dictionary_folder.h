#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vornel::platform {

// The name of the dictionary folder, relative to the directory a program works from.
inline constexpr const char* kDictionaryFolderName = "dic";

// Names of all entries of the folder whose names end in ".dic" without regard to case,
// folders included, in no particular order. A missing folder gives an empty list.
// Example: a.dic, B.DIC and notes.txt give "a.dic" and "B.DIC".
std::vector<std::string> ListDicFiles(const std::filesystem::path& folder);

// A file name without its last four characters ("c.DIC" gives "c", ".dic" gives "").
std::string WithoutDicExtension(const std::string& fileName);

// Sorts names as a sorted list box does: without regard to case ("a", "B", "c"), names
// that differ only in case in a fixed order.
void SortLikeListBox(std::vector<std::string>& names);

// The path itself when it exists; otherwise the entry of its folder whose name matches
// its last component without regard to case; otherwise the path unchanged.
// Example: "dic/C.dic" finds "dic/c.DIC".
std::filesystem::path FindIgnoringCase(const std::filesystem::path& path);

}  // namespace vornel::platform
