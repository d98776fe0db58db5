#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vornel::converter {

// The pane text of an opened file: every text-mode line followed by CR LF, so a last
// line without a line break still ends in CR LF and an empty file gives "".
// Example: {"a", "b"} gives "a\r\nb\r\n".
std::string JoinOpenedLines(const std::vector<std::string>& lines);

// The line break a saved file gets for the pane's CR LF.
enum class LineBreak { Lf, CrLf };

// The line break of a file's bytes, taken from its first LF: CR LF when a CR stands
// right before it, LF otherwise, and LF for a file with no LF at all (the platform's own).
// Example: "a\r\nb\n" gives CrLf; "a\nb\r\n" gives Lf.
LineBreak LineBreakOfFile(std::string_view bytes);

// The file text that saving a pane text writes: each CR LF becomes lineBreak, and a lone
// CR or LF (which only a dictionary puts in) is written as itself; nothing is added at
// the end. Example: ("a\r\nb\nc", Lf) gives "a\nb\nc"; ("a\r\nb", CrLf) gives "a\r\nb".
std::string SavedFileText(std::string_view paneText, LineBreak lineBreak);

}  // namespace vornel::converter
