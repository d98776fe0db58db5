#pragma once

#include <string>
#include <string_view>

#include "common/visible_text.h"
#include "platform/code_page.h"

namespace vornel::cli {

// Makes a message (UTF-8, possibly holding file names whose bytes are not UTF-8) readable
// on a terminal of the code page: every valid UTF-8 character is encoded in the code page,
// one it cannot hold is written as "U+XXXX"; bytes that are not UTF-8 (a file name in the
// locale's own code page) pass through unchanged. UTF-8 text is returned as it stands.
// Example: InCodePage("ア", CodePage::EucJp) == "\xA5\xA2".
std::string InCodePage(std::string_view message, platform::CodePage codePage);

}  // namespace vornel::cli

namespace vornel::cli {

using ::vornel::VisibleText;

}  // namespace vornel::cli
