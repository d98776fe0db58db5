#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/code_page.h"

namespace vornel::cli {

// Which program's reader reads a dictionary.
enum class DictionaryRules {
  Converter,  // vornelpad and vornel
  Browser,    // vornelnav and vornel --browser-rules
};

// One line of a dictionary as a program's reader sees it.
struct DictionaryFileLine {
  enum class Kind {
    Comment,
    Pair,
    NoSeparator,  // the converter skips it; the browser stops there
    Undecodable,  // bytes the code page cannot read
  };
  // The line an editor shows it on (lines end at LF, as the converter reads them), counted
  // from 1. The browser also ends a line at a lone CR: a browser line that begins after one
  // has the column, counted in characters from 1, at which it begins in the editor's line;
  // column is 0 for a line that begins the editor's line.
  std::size_t number = 0;
  std::size_t column = 0;
  Kind kind = Kind::NoSeparator;
  std::string text;  // the line as read (UTF-8); empty when undecodable
  std::string key;   // for a pair (UTF-8)
  std::string value;
  // For a converter pair: the separator's byte offset in text, found before the escapes.
  std::size_t separator = std::string::npos;
  // For a browser line: it ends in a lone CR (the converter reads on into the next line).
  bool endsInLoneCarriageReturn = false;
  // For an undecodable line: the bad byte's offset in the file, counted from 0, and the
  // code page it was read in.
  std::size_t badByteOffset = 0;
  platform::CodePage codePage = platform::CodePage::Utf8;
};

using DictionaryFileLines = std::vector<DictionaryFileLine>;

// Reads every line of the dictionary file with the program's own functions: the
// converter's (text-mode lines, ParseDictionaryLine with its escapes) or the browser's
// (the whole file decoded, SplitDictionaryLines, its ParseDictionaryLine). Unlike the
// programs it reads on past a bad line, so that every problem can be named; the browser's
// reader can only go up to the first undecodable byte, which ends the list.
// The pairs come in the order the program stores them. Throws platform::FileError when the
// file cannot be opened or read.
// Example: "a\tb\n#c\n" under the converter's rules gives a pair on line 1 and a comment on
// line 2; "a b\r#c\n" under the browser's gives a pair on line 1 and a comment on line 1,
// column 5.
DictionaryFileLines ReadDictionaryFileLines(const std::filesystem::path& path,
                                            DictionaryRules rules,
                                            const platform::TextEncoding& encoding);

}  // namespace vornel::cli
