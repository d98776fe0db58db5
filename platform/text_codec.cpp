/*
 * Converts text between code-page bytes, UTF-8 and UTF-16, and words the errors of failed
 * conversions. Reading first picks a code page with ResolveDecoding. DecodeToUtf8 then either
 * checks UTF-8 in place or passes other code pages to DecodeCodePage. DecodeResolved rethrows a
 * CP932 fallback failure together with where the UTF-8 check failed. Writing goes the other way
 * through EncodeCodePage. UTF-8 and UTF-16 are converted by ICU in pieces of at most 2^30 units,
 * because ICU takes lengths as int32_t.
 */
#include "platform/text_codec.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/code_page_codec.h"
#include "platform/icu_codec.h"
#include "platform/message_language.h"
#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

// ICU counts in int32_t: longer texts go through in pieces that end on a character.
constexpr std::size_t kIcuPiece = std::size_t{1} << 30;

// Converts one piece, whose size Utf8ToUtf16 keeps within int32_t. Any invalid sequence becomes
// U+FFFD rather than failing, so the throw only covers ICU's own errors.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  out.resize(start + utf8.size());  // never more UTF-16 units than UTF-8 bytes
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data() + start),
                       static_cast<int32_t>(utf8.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("UTF-8 to UTF-16 failed");
  // Shrinks the buffer from its upper bound to the units ICU actually wrote.
  out.resize(start + static_cast<std::size_t>(length));
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16) {
  const std::size_t start = out.size();
  // A surrogate pair is two units and four bytes, so three bytes per unit also covers characters
  // outside the BMP.
  out.resize(start + utf16.size() * 3);  // at most 3 bytes per UTF-16 unit
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data() + start, static_cast<int32_t>(out.size() - start), &length,
                     reinterpret_cast<const UChar*>(utf16.data()),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("UTF-16 to UTF-8 failed");
  out.resize(start + static_cast<std::size_t>(length));
}

}  // namespace

// The code point is not checked here, so callers must pass at most 0x10FFFF. Example: U+00E9 takes
// the two-byte branch and gives 0xC0|0x03 = C3, then 0x80|0x29 = A9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The message counts the offset from 0, while DecodeErrorReason counts from 1.
DecodeError::DecodeError(CodePage codePage, std::size_t byteOffset,
                         std::optional<std::size_t> utf8ByteOffset)
    : std::runtime_error("bytes at offset " + std::to_string(byteOffset) + " are not " +
                         std::string(CodePageName(codePage)) + " text"),
      codePage_(codePage),
      byteOffset_(byteOffset),
      utf8ByteOffset_(utf8ByteOffset) {}

EncodeError::EncodeError(CodePage codePage, char32_t character, std::size_t characterIndex)
    : std::runtime_error("the character " + DescribeCharacter(character) +
                         " cannot be written in " + std::string(CodePageName(codePage))),
      codePage_(codePage),
      character_(character),
      characterIndex_(characterIndex) {}

bool IsValidUtf8(std::string_view bytes) {
  return FirstInvalidUtf8(bytes) == std::string_view::npos;
}

CodePage ResolveDecoding(std::string_view bytes, const TextEncoding& encoding) {
  // The check for invalid UTF-8 runs over the whole input, including any byte order mark, which is
  // itself valid UTF-8.
  if (encoding.codePage == CodePage::Utf8 && encoding.fallbackToCp932 && !IsValidUtf8(bytes)) {
    return CodePage::Cp932;
  }
  if (encoding.codePage != CodePage::Utf8 && encoding.utf8WhenValid && IsValidUtf8(bytes)) {
    return CodePage::Utf8;
  }
  return encoding.codePage;
}

std::string DecodeToUtf8(std::string_view bytes, CodePage codePage, SourceEncodingMemory* memory,
                         std::size_t firstOffset) {
  if (codePage == CodePage::Utf8) {
    std::size_t skipped = 0;
    // A byte order mark is dropped only at the very start. skipped is added back so that the
    // reported offset counts from the original bytes: a mark followed by a bad first byte reports
    // offset 3.
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
      skipped = kUtf8ByteOrderMark.size();
      bytes.remove_prefix(skipped);
    }
    const std::size_t invalid = FirstInvalidUtf8(bytes);
    if (invalid != std::string_view::npos) throw DecodeError(codePage, invalid + skipped);
    // Valid UTF-8 is returned unchanged, and memory is left untouched.
    return std::string(bytes);
  }
  std::string text;
  // DecodeCodePage returns the offset of the first unreadable byte, or nothing on success.
  if (const auto failure = DecodeCodePage(bytes, codePage, text, memory, firstOffset)) {
    throw DecodeError(codePage, *failure);
  }
  return text;
}

std::u16string DecodeToUtf16(std::string_view bytes, CodePage codePage) {
  return Utf8ToUtf16(DecodeToUtf8(bytes, codePage));
}

namespace {

template <typename Decode>
auto DecodeResolved(std::string_view bytes, const TextEncoding& encoding, Decode decode) {
  const CodePage codePage = ResolveDecoding(bytes, encoding);
  try {
    return decode(bytes, codePage);
  } catch (const DecodeError& error) {
    // A different code page was chosen either by the CP932 fallback or by utf8WhenValid. With
    // utf8WhenValid the bytes are valid UTF-8 and cannot throw, so only a failed fallback reaches
    // the code below.
    if (codePage == encoding.codePage) throw;
    // The fallback was taken because the bytes are not UTF-8: say where, too.
    std::string_view text = bytes;
    std::size_t skipped = 0;
    if (text.starts_with(kUtf8ByteOrderMark)) {
      skipped = kUtf8ByteOrderMark.size();
      text.remove_prefix(skipped);
    }
    // The fallback was taken because the bytes after any mark are invalid UTF-8, so
    // FirstInvalidUtf8 finds a position here rather than npos.
    throw DecodeError(error.codePage(), error.byteOffset(), FirstInvalidUtf8(text) + skipped);
  }
}

}  // namespace

std::string DecodeText(std::string_view bytes, const TextEncoding& encoding,
                       SourceEncodingMemory* memory) {
  return DecodeResolved(bytes, encoding, [memory](std::string_view b, CodePage c) {
    return DecodeToUtf8(b, c, memory);
  });
}

std::u16string DecodeTextToUtf16(std::string_view bytes, const TextEncoding& encoding) {
  return DecodeResolved(bytes, encoding,
                        [](std::string_view b, CodePage c) { return DecodeToUtf16(b, c); });
}

std::string DecodeErrorReason(const DecodeError& error) {
  // A 0-based offset of 4 is shown as byte "5".
  const std::string at = std::to_string(error.byteOffset() + 1);
  const std::string codePage(CodePageName(error.codePage()));
  if (error.utf8ByteOffset()) {
    const std::string utf8At = std::to_string(*error.utf8ByteOffset() + 1);
    return Localized(
        "UTF-8 としては " + utf8At + " バイト目、" + codePage + " としては " + at +
            " バイト目に読めないバイトがあります。",
        "unreadable byte at byte " + utf8At + " as UTF-8 and at byte " + at + " as " + codePage);
  }
  return Localized(at + " バイト目に " + codePage + " の文字として読めないバイトがあります。",
                   "byte " + at + " is not part of a " + codePage + " character");
}

std::string EncodeErrorReason(const EncodeError& error) {
  const std::string character = DescribeCharacter(error.character());
  const std::string codePage(CodePageName(error.codePage()));
  return Localized("文字 " + character + " は " + codePage + " で書き込めません。",
                   "character " + character + " cannot be written in " + codePage);
}

std::string EncodeFromUtf8(std::string_view utf8, CodePage codePage,
                           const SourceEncodingMemory* memory) {
  // UTF-8 is returned as given, without a check, and the memory plays no part.
  if (codePage == CodePage::Utf8) return std::string(utf8);
  std::string bytes;
  if (const auto failure = EncodeCodePage(utf8, codePage, bytes, memory)) {
    throw EncodeError(codePage, failure->character, failure->characterIndex);
  }
  return bytes;
}

std::string DescribeCharacter(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string description = code;
  // C0 controls, DEL and C1 controls get only the code form, so U+000A gives "U+000A". %04X pads
  // to at least four digits, so U+1F600 keeps all five.
  if (character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0)) {
    description += " (";
    AppendUtf8(description, character);
    description += ")";
  }
  return description;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  while (!utf8.empty()) {
    std::size_t piece = std::min(utf8.size(), kIcuPiece);
    // End the piece on a character's first byte, so that no character is cut in two.
    while (piece < utf8.size() && (static_cast<unsigned char>(utf8[piece]) & 0xC0) == 0x80 &&
           piece > kIcuPiece - 4) {
      --piece;
    }
    AppendUtf8AsUtf16(out, utf8.substr(0, piece));
    utf8.remove_prefix(piece);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  while (!utf16.empty()) {
    std::size_t piece = std::min(utf16.size(), kIcuPiece);
    // Never between the two halves of a surrogate pair.
    if (piece < utf16.size() && (utf16[piece] & 0xFC00) == 0xDC00) --piece;
    AppendUtf16AsUtf8(out, utf16.substr(0, piece));
    utf16.remove_prefix(piece);
  }
  return out;
}

}  // namespace vornel::platform
