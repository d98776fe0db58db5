#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornel::replacement {

// Replaces every occurrence of `from` (not empty) in text by `to`, leftmost first, each
// starting after the one before, and returns how many there were: the plain loop's step.
// An untouched text is left as it is; otherwise the result is built in `spare` (its buffer is
// reused when large enough) and swapped into text, so that a caller applying several rules
// passes the same spare and two buffers serve them all.
// Example: ReplaceAll("aaaa", "aa", "b") gives "bb" and returns 2.
template <typename Char>
std::size_t ReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                       std::basic_string_view<Char> to, std::basic_string<Char>& spare);

extern template std::size_t ReplaceAll<char>(std::string&, std::string_view, std::string_view,
                                             std::string&);
extern template std::size_t ReplaceAll<char16_t>(std::u16string&, std::u16string_view,
                                                 std::u16string_view, std::u16string&);

}  // namespace vornel::replacement
