#pragma once

#include <string>
#include <string_view>

namespace vornel::converter {

// The private MIME type that carries a pane's exact text (UTF-8) between panes, beside
// the text/plain that other programs read.
inline constexpr const char* kExactTextMimeType = "application/x-vornel-text";

// Text that another program put on the clipboard (or dropped), as pane text: every LF,
// CR LF and CR line break becomes the pane's CR LF; nothing else changes.
// Example: "a\nb\r\nc\rd" gives "a\r\nb\r\nc\r\nd".
std::string ForeignTextToPaneText(std::string_view text);

// Pane text as text/plain for other programs: the pane's CR LF becomes LF, as Linux
// programs expect, and a lone CR or LF stays itself.
// Example: "a\r\nb\rc\n" gives "a\nb\rc\n".
std::string PaneTextToPlainText(std::string_view paneText);

}  // namespace vornel::converter
