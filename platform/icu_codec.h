#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/text_codec.h"

namespace vornel::platform {

// The strict conversions of ICU's converters, which define what CP932 and EUC-JP text is:
// no fallback mapping, no substitution, a stop at the first byte sequence or character that
// does not convert. The direct codec (code_page_codec.h) builds its tables from these
// converters and must give exactly their results; these functions are its reference.

// ICU's name of the converter for a legacy code page ("windows-31j", "EUC-JP").
const char* IcuConverterName(CodePage codePage);

// EUC-JP sequences that ICU reads (as U+00A2, U+00A3, U+00AC and U+00A6) but will not write
// back: both codecs refuse to read them, so that nothing is read that could not be saved again.
inline constexpr std::string_view kEucJpOneWaySequences[] = {"\x8E\xE0", "\x8E\xE1", "\x8E\xE2",
                                                             "\x8F\xA2\xC3"};

// Decodes bytes of a legacy code page into text (its contents replaced) as DecodeToUtf16
// does. Returns the offset of the first byte that does not start a character (EUC-JP's
// one-way sequences included), or nothing when all of them do; what text then holds is
// unspecified.
// Example: IcuDecode("\x83\x5C", CodePage::Cp932, text) == std::nullopt, text == u"ソ".
std::optional<std::size_t> IcuDecode(std::string_view bytes, CodePage codePage,
                                     std::u16string& text);

// Encodes UTF-8 text in a legacy code page into bytes (their contents replaced) as
// EncodeFromUtf8 does: invalid UTF-8 reads as U+FFFD. Returns the first character that the
// code page cannot hold, default-ignorable ones included, or nothing when it holds them all.
std::optional<Unwritable> IcuEncode(std::string_view utf8, CodePage codePage, std::string& bytes);

// The same, throwing DecodeError or EncodeError.
std::u16string IcuDecodeToUtf16(std::string_view bytes, CodePage codePage);
std::string IcuEncodeFromUtf8(std::string_view utf8, CodePage codePage);

}  // namespace vornel::platform
