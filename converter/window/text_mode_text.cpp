/*
 * Moves text between file bytes and the pane's CR LF form: opened lines each get a CR LF, a file's
 * own break is read from its first LF, and saving turns each CR LF back into that break.
 */
#include "converter/window/text_mode_text.h"

namespace vornel::converter {

std::string JoinOpenedLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // Each line adds two bytes for its CR LF, so the reserve is exact.
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

LineBreak LineBreakOfFile(std::string_view bytes) {
  const std::size_t lineFeed = bytes.find('\n');
  // An LF at offset 0 has no byte before it and counts as LF.
  if (lineFeed == std::string_view::npos || lineFeed == 0) return LineBreak::Lf;
  return bytes[lineFeed - 1] == '\r' ? LineBreak::CrLf : LineBreak::Lf;
}

std::string SavedFileText(std::string_view paneText, LineBreak lineBreak) {
  if (lineBreak == LineBreak::CrLf) return std::string(paneText);
  std::string text;
  text.reserve(paneText.size());
  for (std::size_t i = 0; i < paneText.size(); ++i) {
    // The CR of a CR LF is dropped; its LF stays.
    if (paneText[i] == '\r' && i + 1 < paneText.size() && paneText[i + 1] == '\n') continue;
    text.push_back(paneText[i]);
  }
  return text;
}

}  // namespace vornel::converter
