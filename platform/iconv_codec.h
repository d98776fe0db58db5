#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vornel::platform {

// A character set read and written through the C library's iconv, for a locale whose
// character set ICU has no converter for (ARMSCII-8, GEORGIAN-PS, KOI8-T, PT154, RK1048).

// True when iconv converts between the character set and UTF-8 both ways.
bool IconvKnows(const std::string& charset);

// Decodes bytes of the character set into UTF-8 text (its contents replaced). Returns the
// offset of the first byte that does not start a character, or nothing when all of them do.
std::optional<std::size_t> IconvDecode(std::string_view bytes, const std::string& charset,
                                       std::string& text);

// Encodes UTF-8 text into bytes of the character set (their contents replaced); what is not
// UTF-8 reads as U+FFFD. Returns the first character the character set cannot hold, or
// nothing when it holds them all.
std::optional<Unwritable> IconvEncode(std::string_view utf8, const std::string& charset,
                                      std::string& bytes);

}  // namespace vornel::platform
