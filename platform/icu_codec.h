#pragma once

#include <string>
#include <string_view>

#include "platform/code_page.h"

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

// Decodes bytes of a legacy code page as DecodeToUtf16 does (DecodeError at the first byte
// that starts no character, EUC-JP's one-way sequences refused).
// Example: IcuDecodeToUtf16("\x83\x5C", CodePage::Cp932) == u"ソ".
std::u16string IcuDecodeToUtf16(std::string_view bytes, CodePage codePage);

// Encodes UTF-8 text in a legacy code page as EncodeFromUtf8 does (EncodeError naming the
// first character the code page cannot hold, default-ignorable ones included; invalid UTF-8
// reads as U+FFFD).
std::string IcuEncodeFromUtf8(std::string_view utf8, CodePage codePage);

}  // namespace vornel::platform
