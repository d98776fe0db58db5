#pragma once

#include <string>
#include <string_view>

namespace vornel::converter {

// Replaces every occurrence of from in text by to, scanning from the left. Occurrences
// never overlap and what to puts in is not scanned again. An empty from changes nothing.
// Matching is exact on UTF-8, so it can only begin on a character boundary.
// Example: text "aaa", from "aa", to "b" gives "ba".
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace vornel::converter
