#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::platform {

// The name of a program's own dictionary folder, relative to the folder it works from.
inline constexpr const char* kDictionaryFolderName = "dic";

// True when a file name ends in ".dic" in any ASCII case: what makes a file a dictionary.
// Example: "a.DIC" and ".dic" do, "a.dic.bak" and "adic" do not.
bool HasDicExtension(std::string_view fileName);

// Names of the regular files of the folder (symbolic links followed) whose names end in
// ".dic", in no particular order; folders and other special files are left out. A missing
// or unreadable folder, or a path that is not a folder, gives an empty list.
// Example: a.dic, B.DIC, notes.txt and a folder x.dic give "a.dic" and "B.DIC".
std::vector<std::string> ListDicFiles(const std::filesystem::path& folder);

// Throws FileError naming the folder when it exists as a folder but cannot be listed (no
// permission): a program's own dictionary folder that it cannot read is an error to report,
// not an empty list. A missing folder, or a path that is not a folder, passes.
void CheckFolderListable(const std::filesystem::path& folder);

// A file name without its last four characters ("c.DIC" gives "c", ".dic" gives "").
std::string WithoutDicExtension(const std::string& fileName);

// A file name's bytes as text a user can read (UTF-8): the name itself when it is UTF-8,
// else its CP932 reading (the code page of dictionaries made on Windows), else the name
// with each byte that fits neither written as \xNN.
// Example: "\x94\x4c.dic" (CP932) gives "猫.dic"; "a\xFF" gives the six characters a\xFF.
std::string DisplayFileName(const std::string& bytes);

// True when two file names are the same without regard to case: equal bytes, or both UTF-8
// and equal under Unicode case folding. Example: "Neko" and "nEKO" are.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// Sorts names as a sorted list box does: without regard to case ("a", "B", "c"), names
// that differ only in case in a fixed order; a name that is not UTF-8 sorts by the text
// DisplayFileName shows for it.
void SortLikeListBox(std::vector<std::string>& names);

// The order of SortLikeListBox, for sorting other things by a name.
bool ListBoxOrder(const std::string& a, const std::string& b);

// The path itself when it exists; otherwise the entry of its folder whose name matches
// its last component without regard to case; otherwise the path unchanged.
// Example: "dic/C.dic" finds "dic/c.DIC".
std::filesystem::path FindIgnoringCase(const std::filesystem::path& path);

}  // namespace vornel::platform
