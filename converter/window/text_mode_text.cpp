#include "converter/window/text_mode_text.h"

namespace vornel::converter {

std::string JoinOpenedLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string SavedFileText(std::string_view paneText) {
  std::string text;
  text.reserve(paneText.size());
  for (std::size_t i = 0; i < paneText.size(); ++i) {
    const char character = paneText[i];
    if (character == '\n' && (i == 0 || paneText[i - 1] != '\r')) text.push_back('\r');
    text.push_back(character);
  }
  return text;
}

}  // namespace vornel::converter
