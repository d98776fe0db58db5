#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "converter/engine/pair_list.h"
#include "platform/code_page.h"

namespace vornel::converter {

// One dictionary line as the converter reads it.
struct DictionaryLine {
  bool isPair = false;  // false for comments and lines without TAB or SPACE
  std::string key;
  std::string value;
  // Byte offset of the separator in the line as read (before escapes), for a pair.
  std::size_t separator = std::string_view::npos;
};

// True for a comment line: its first character is "#", ";" or "'".
bool IsCommentLine(std::string_view line);

// Splits one line (UTF-8, line break already removed). A line whose first character is
// "#", ";" or "'" is a comment. The separator is the first TAB, else the first SPACE,
// located before the escapes \n \s \t \b \' \" are replaced; the cut is then made at the
// separator's character index in the line as it stands after the escapes.
// Example: "a\sb<TAB>c" gives the key "a b<TAB>" and an empty value.
DictionaryLine ParseDictionaryLine(std::string_view line);

// Replaces the six escape sequences of a dictionary line, one sequence after another,
// each left to right without rescanning what was put in.
std::string ReplaceEscapes(std::string_view line);

// Loads the file into the pairs, overwriting them from index 0 and growing the lists by
// the capacity rule. An empty path changes nothing. When the file cannot be opened or
// read, throws platform::FileError before anything changes.
void LoadDictionary(PairList& pairs, const std::filesystem::path& path,
                    const platform::TextEncoding& encoding = platform::TextEncoding::ForDictionaries());

// The same, also giving the file's line number (from 1) of each pair, for messages that
// name where a pair stands. Example: "# note\na\tb\n" gives one pair, on line 2.
void LoadDictionary(PairList& pairs, const std::filesystem::path& path,
                    const platform::TextEncoding& encoding,
                    std::vector<std::size_t>& pairLineNumbers);

}  // namespace vornel::converter
