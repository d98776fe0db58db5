#pragma once

#include <string>
#include <string_view>

namespace vornel {

// A key or value as messages and counts show it: TAB, CR, LF and backspace written as the
// escapes \t \r \n \b, so that it stays on one line. Example: "a\tb" gives "a\\tb".
inline std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\b':
        shown += "\\b";
        break;
      default:
        shown += c;
    }
  }
  return shown;
}

}  // namespace vornel
