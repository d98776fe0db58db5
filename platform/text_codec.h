#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/source_encoding_memory.h"

namespace vornel::platform {

// The byte order mark a UTF-8 file may begin with, which reading skips.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Bytes that are not a character of the code page they are read in.
class DecodeError : public std::runtime_error {
 public:
  // utf8ByteOffset: when the bytes were read as CP932 because they are not UTF-8, where the
  // UTF-8 reading failed, so that a message can name both.
  DecodeError(CodePage codePage, std::size_t byteOffset,
              std::optional<std::size_t> utf8ByteOffset = std::nullopt);
  CodePage codePage() const { return codePage_; }
  // 0-based offset of the first byte that is not part of a character.
  std::size_t byteOffset() const { return byteOffset_; }
  std::optional<std::size_t> utf8ByteOffset() const { return utf8ByteOffset_; }

 private:
  CodePage codePage_;
  std::size_t byteOffset_;
  std::optional<std::size_t> utf8ByteOffset_;
};

// Where writing stopped: the first character that the code page cannot hold.
struct Unwritable {
  char32_t character;
  std::size_t characterIndex;  // 0-based, counting characters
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
// the fallback applies (UTF-8 wanted, bytes not valid UTF-8), or UTF-8 for valid UTF-8 when
// encoding.utf8WhenValid.
CodePage ResolveDecoding(std::string_view bytes, const TextEncoding& encoding);

// Decodes bytes of the code page. A leading UTF-8 byte order mark is dropped when reading
// UTF-8 (only there: one further on is a character). Throws DecodeError at the first byte
// that is not part of a valid character. Everything read can be written back in its own code
// page. With a memory, the codes of characters the code page has several codes for are noted
// there (see SourceEncodingMemory), at their offset plus firstOffset.
std::string DecodeToUtf8(std::string_view bytes, CodePage codePage,
                         SourceEncodingMemory* memory = nullptr, std::size_t firstOffset = 0);
std::u16string DecodeToUtf16(std::string_view bytes, CodePage codePage);

// Decodes the bytes of one file or stream as the encoding says, in the code page that
// ResolveDecoding chooses. When the CP932 fallback was taken and fails too, the DecodeError
// also names where the UTF-8 reading failed.
std::string DecodeText(std::string_view bytes, const TextEncoding& encoding,
                       SourceEncodingMemory* memory = nullptr);
std::u16string DecodeTextToUtf16(std::string_view bytes, const TextEncoding& encoding);

// The one wording of a reading failure, counting bytes from 1.
// Example: "5 バイト目に cp932 の文字として読めないバイトがあります。", or with the fallback
// "UTF-8 としては 3 バイト目、cp932 としては 5 バイト目に読めないバイトがあります。"
std::string DecodeErrorReason(const DecodeError& error);

// The one wording of a writing failure. Example: "文字 U+200B は cp932 で書き込めません。"
std::string EncodeErrorReason(const EncodeError& error);

// Encodes valid UTF-8 text in the code page. Throws EncodeError naming the first
// character that the code page cannot hold. With the memory of the text's reading, the
// characters it holds get the codes they were read from.
std::string EncodeFromUtf8(std::string_view utf8, CodePage codePage,
                           const SourceEncodingMemory* memory = nullptr);

// "U+3042 (あ)": how messages name a character.
std::string DescribeCharacter(char32_t character);

// Appends the UTF-8 form of a code point. Example: AppendUtf8(s, U'あ') appends E3 81 82.
void AppendUtf8(std::string& out, char32_t code);

// Conversions between UTF-8 and UTF-16 (both always valid here; anything invalid becomes
// U+FFFD rather than being dropped).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace vornel::platform
