/*
 * Normalizes line breaks for the clipboard: incoming text gets CR LF for every break, and outgoing
 * pane text is written with LF.
 */
#include "converter/window/clipboard_text.h"

#include "converter/window/text_mode_text.h"

namespace vornel::converter {

std::string ForeignTextToPaneText(std::string_view text) {
  std::string pane;
  pane.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char character = text[i];
    if (character == '\r') {
      // Skip the LF of a CR LF pair so that it gives one break, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      pane += "\r\n";
    } else if (character == '\n') {
      pane += "\r\n";
    } else {
      pane.push_back(character);
    }
  }
  return pane;
}

std::string PaneTextToPlainText(std::string_view paneText) {
  return SavedFileText(paneText, LineBreak::Lf);
}

}  // namespace vornel::converter
