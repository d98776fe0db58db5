#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace vornel::platform {

// Which code a text's characters were read from where its code page has several codes for
// one character (CP932's NEC row 13 and JIS row 2, the NEC-selected and the IBM extensions),
// so that writing the text back in that code page gives the bytes it was read from: the reader
// fills it, the writer of the same text takes it. A character it does not hold (one the text
// did not have, or one with a single code) is written with the code page's usual code.
// Characters are remembered, not places: a text that has both codes of one character keeps
// the first, and Mixed() lists the character with both offsets for a warning.
// Safe to fill on one thread while others write with it (a conversion in pieces).
// Example: reading "\x87\x90" (≒ by its NEC code) as CP932 notes U+2252 with "\x87\x90";
//          writing "≒" as CP932 with that memory gives "\x87\x90", without it "\x81\xE0".
class SourceEncodingMemory {
 public:
  SourceEncodingMemory() = default;
  SourceEncodingMemory(const SourceEncodingMemory& other);
  SourceEncodingMemory& operator=(const SourceEncodingMemory& other);

  // A character read from one of its several codes.
  struct Read {
    std::string code;        // the bytes it was read from
    std::size_t byteOffset;  // 0-based, counted from the start of the input
  };
  // A character the text has in two codes: the first is kept.
  struct MixedCodes {
    char32_t character;
    Read kept;
    Read other;  // the first place it was read from another code
  };

  // For readers: the character at byteOffset of the input was read from code, one of its
  // several codes in the code page. The first code of a character is kept; a different one
  // later is listed by Mixed (once per character).
  void Note(CodePage codePage, char32_t character, std::string_view code, std::size_t byteOffset);

  // The code page the remembered codes belong to; nothing while none is remembered.
  std::optional<CodePage> codePage() const;
  // The code the character was first read from, or nothing.
  std::optional<std::string> CodeOf(char32_t character) const;
  // Every remembered character with its code, for writers.
  std::map<char32_t, std::string> Codes() const;
  // The characters read from two codes, in the order the second code was met.
  std::vector<MixedCodes> Mixed() const;
  bool Empty() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::optional<CodePage> codePage_;
  std::map<char32_t, Read> reads_;
  std::vector<MixedCodes> mixed_;
};

// The warning for a character read from two codes, counting bytes from 1.
// Example: "文字 U+2252 (≒) が 1 バイト目で 81E0、5 バイト目で 8790 と二つの符号で書かれて
//          います。書き戻すときは最初の符号 81E0 を使います。"
std::string MixedCodesWarning(const SourceEncodingMemory::MixedCodes& mixed);

}  // namespace vornel::platform
