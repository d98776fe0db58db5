/*
 * Rebuilds text in one new buffer, copying each stretch between matches followed by to, and swaps
 * it in only when from occurs at least once.
 */
#include "converter/engine/replace_all.h"

namespace vornel::converter {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t found = text.find(from);
  if (found == std::string::npos) return;
  std::string result;
  result.reserve(text.size());
  std::size_t copied = 0;
  while (found != std::string::npos) {
    result.append(text, copied, found - copied);
    result.append(to);
    // Resuming past the whole match keeps matches from overlapping: in "aaa" the search for "aa"
    // resumes at 2.
    copied = found + from.size();
    found = text.find(from, copied);
  }
  result.append(text, copied, std::string::npos);
  text = std::move(result);
}

}  // namespace vornel::converter
