#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/text_codec.h"

namespace vornel::platform {

// The strict conversions of ICU's converters: no fallback mapping, no substitution, a stop at
// the first byte sequence or character that does not convert. Code pages without tables of
// their own (a locale's character set) are read and written through them; the direct codec
// (code_page_codec.h) builds its CP932 and EUC-JP tables from them and then reads CP932's
// single bytes 80, A0 and FD-FF as Windows does and EUC-JP as the C library does.

// ICU's name of the converter for a legacy code page ("windows-31j", "EUC-JP", or the
// locale's character set's own name).
const char* IcuConverterName(CodePage codePage);

// Decodes bytes of a legacy code page into text (its contents replaced) as ICU reads them.
// Returns the offset of the first byte that does not start a character, or nothing when all of
// them do; what text then holds is unspecified.
// Example: IcuDecode("\x83\x5C", CodePage::Cp932, text) == std::nullopt, text == u"ソ".
std::optional<std::size_t> IcuDecode(std::string_view bytes, CodePage codePage,
                                     std::u16string& text);

// Encodes UTF-8 text in a legacy code page into bytes (their contents replaced) as ICU writes
// it: invalid UTF-8 reads as U+FFFD. Returns the first character that the
// code page cannot hold, default-ignorable ones included, or nothing when it holds them all.
std::optional<Unwritable> IcuEncode(std::string_view utf8, CodePage codePage, std::string& bytes);

// The same, throwing DecodeError or EncodeError.
std::u16string IcuDecodeToUtf16(std::string_view bytes, CodePage codePage);
std::string IcuEncodeFromUtf8(std::string_view utf8, CodePage codePage);

}  // namespace vornel::platform
