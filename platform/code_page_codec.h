#pragma once

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace vornel::platform {

// CP932 and EUC-JP read and written straight from and to UTF-8, through tables built from
// ICU's strict converters (code_page_tables.h): exactly the results of icu_codec.h, errors
// and their offsets included, in one pass without a UTF-16 copy of the text.

// Decodes bytes of a legacy code page. Throws DecodeError at the first byte that does not
// start a character (EUC-JP's one-way sequences included).
// Example: DecodeCodePageToUtf8("\x83\x5C\x82\xA0", CodePage::Cp932) == "ソあ".
std::string DecodeCodePageToUtf8(std::string_view bytes, CodePage codePage);

// Encodes UTF-8 text in a legacy code page. Throws EncodeError naming the first character
// the code page cannot hold and how many characters come before it.
// Example: EncodeUtf8ToCodePage("ソあ", CodePage::Cp932) == "\x83\x5C\x82\xA0".
std::string EncodeUtf8ToCodePage(std::string_view utf8, CodePage codePage);

}  // namespace vornel::platform
