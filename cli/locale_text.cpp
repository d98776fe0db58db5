/*
 * Re-encodes a UTF-8 message one character at a time into a terminal's code page, with a small
 * decoder that recovers a character's code point for the U+XXXX fallback.
 */
#include "cli/locale_text.h"

#include <cstdio>

#include "platform/text_codec.h"
#include "platform/utf8_check.h"

namespace vornel::cli {
namespace {

// Called only on a character that Utf8CharLength accepted; any size past three is taken as the
// four-byte form. Example: E3 82 A2 gives 0x3000 | 0x80 | 0x22 = U+30A2.
char32_t DecodeOne(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  switch (character.size()) {
    case 1:
      return byte(0);
    case 2:
      return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 |
             (char32_t{byte(2)} & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

}  // namespace

std::string InCodePage(std::string_view message, platform::CodePage codePage) {
  if (codePage == platform::CodePage::Utf8) return std::string(message);
  std::string out;
  out.reserve(message.size());
  std::size_t i = 0;
  while (i < message.size()) {
    const std::size_t length = platform::Utf8CharLength(message, i);
    // Zero means the byte starts no valid character; it is copied and the scan moves one byte on.
    if (length == 0) {
      out += message[i++];
      continue;
    }
    const std::string_view character = message.substr(i, length);
    i += length;
    if (length == 1) {
      out += character;  // ASCII is the same in every code page here
      continue;
    }
    try {
      out += platform::EncodeFromUtf8(character, codePage);
    } catch (const platform::EncodeError&) {
      char code[16];
      // %04X pads to at least four digits, so U+1F600 keeps all five.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(DecodeOne(character)));
      out += code;
    }
  }
  return out;
}

}  // namespace vornel::cli
