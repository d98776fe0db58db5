#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel::converter {

// The pane text of an opened file: every text-mode line followed by CR LF, so a last
// line without a line break still ends in CR LF and an empty file gives "".
// Example: {"a", "b"} gives "a\r\nb\r\n".
std::string JoinOpenedLines(const std::vector<std::string>& lines);

// The file text that saving a pane text writes: each CR LF stays one CR LF and a LF
// without a CR before it becomes CR LF, as text-mode writing does; nothing is added at
// the end. Opening the saved file therefore gives the same lines back.
// Example: "a\r\nb\nc" gives "a\r\nb\r\nc".
std::string SavedFileText(std::string_view paneText);

}  // namespace vornel::converter
