#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/source_encoding_memory.h"
#include "platform/text_codec.h"

namespace vornel::platform {

// CP932 and EUC-JP read and written straight from and to UTF-8, through the tables of
// code_page_tables.h (ICU's strict converters, with CP932 read as Windows reads it and EUC-JP
// as the C library reads it), in one pass without a UTF-16 copy of the text. Other code pages
// (a locale's own) go through ICU (icu_codec.h).

// Decodes bytes of a legacy code page into text (its contents replaced). Returns the offset
// of the first byte that does not start a character, or nothing when all of them do; what
// text then holds is unspecified. With a memory, each character that the code page has
// several codes for is noted there with the code it was read from, at its offset plus
// firstOffset (where the bytes begin in their input).
// Example: DecodeCodePage("\x83\x5C\x82\xA0", CodePage::Cp932, text) == std::nullopt,
//          text == "ソあ"; DecodeCodePage("a\x82", CodePage::Cp932, text) == 1.
std::optional<std::size_t> DecodeCodePage(std::string_view bytes, CodePage codePage,
                                          std::string& text, SourceEncodingMemory* memory = nullptr,
                                          std::size_t firstOffset = 0);

// Encodes UTF-8 text in a legacy code page into bytes (their contents replaced). Returns the
// first character that the code page cannot hold, or nothing when it holds them all; invalid
// UTF-8 reads as U+FFFD. With a memory of the same code page, the characters it holds are
// written with the codes they were read from.
// Example: EncodeCodePage("ソあ", CodePage::Cp932, bytes) == std::nullopt,
//          bytes == "\x83\x5C\x82\xA0".
std::optional<Unwritable> EncodeCodePage(std::string_view utf8, CodePage codePage,
                                         std::string& bytes,
                                         const SourceEncodingMemory* memory = nullptr);

// EncodeCodePage over the text itself, for a caller that needs the UTF-8 no more: in CP932,
// whose bytes are never more than the UTF-8 they stand for, no second buffer is needed (other
// code pages go through one). When a character cannot be written, what text then holds is
// unspecified.
std::optional<Unwritable> EncodeCodePageInPlace(std::string& text, CodePage codePage,
                                                const SourceEncodingMemory* memory = nullptr);

// The same, throwing DecodeError or EncodeError.
std::string DecodeCodePageToUtf8(std::string_view bytes, CodePage codePage);
std::string EncodeUtf8ToCodePage(std::string_view utf8, CodePage codePage);

}  // namespace vornel::platform
