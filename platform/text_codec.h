#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace vornel::platform {

// Bytes that are not a character of the code page they are read in.
class DecodeError : public std::runtime_error {
 public:
  DecodeError(CodePage codePage, std::size_t byteOffset);
  CodePage codePage() const { return codePage_; }
  std::size_t byteOffset() const { return byteOffset_; }

 private:
  CodePage codePage_;
  std::size_t byteOffset_;
};

// A character that the target code page cannot hold.
class EncodeError : public std::runtime_error {
 public:
  EncodeError(CodePage codePage, char32_t character, std::size_t characterIndex);
  CodePage codePage() const { return codePage_; }
  char32_t character() const { return character_; }
  // 0-based index of the character in the text, counting characters.
  std::size_t characterIndex() const { return characterIndex_; }

 private:
  CodePage codePage_;
  char32_t character_;
  std::size_t characterIndex_;
};

bool IsValidUtf8(std::string_view bytes);

// The code page that the bytes of one file are read in: encoding.codePage, or CP932 when
// the fallback applies (UTF-8 wanted, bytes not valid UTF-8).
CodePage ResolveDecoding(std::string_view bytes, const TextEncoding& encoding);

// Decodes bytes of the code page. A leading UTF-8 byte order mark is dropped when reading
// UTF-8. Throws DecodeError at the first byte that is not part of a valid character.
std::string DecodeToUtf8(std::string_view bytes, CodePage codePage);
std::u16string DecodeToUtf16(std::string_view bytes, CodePage codePage);

// Encodes valid UTF-8 text in the code page. Throws EncodeError naming the first
// character that the code page cannot hold.
std::string EncodeFromUtf8(std::string_view utf8, CodePage codePage);

// "U+3042 (あ)": how messages name a character.
std::string DescribeCharacter(char32_t character);

// Appends the UTF-8 form of a code point. Example: AppendUtf8(s, U'あ') appends E3 81 82.
void AppendUtf8(std::string& out, char32_t code);

// Conversions between UTF-8 and UTF-16 (both always valid here).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace vornel::platform
