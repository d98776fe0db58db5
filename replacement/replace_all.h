#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornel::replacement {

// Writes source with every occurrence of `from` (not empty) replaced by `to`, leftmost
// first, each starting after the one before, into result (replacing what it held; its
// buffer is reused when large enough) and returns how many there were. With none, result is
// left untouched and 0 returned, so that an untouched text costs no copy.
// Example: ReplaceAllInto("aaaa", "aa", "b", result) makes result "bb" and returns 2.
template <typename Char>
std::size_t ReplaceAllInto(std::basic_string_view<Char> source, std::basic_string_view<Char> from,
                           std::basic_string_view<Char> to, std::basic_string<Char>& result);

// ReplaceAllInto for the units [data, data + size) written over themselves, for a value no
// longer than its key (so the result never outruns what it has read): returns the result's
// length and sets count to the occurrences replaced.
template <typename Char>
std::size_t ReplaceAllInPlace(Char* data, std::size_t size, std::basic_string_view<Char> from,
                              std::basic_string_view<Char> to, std::size_t& count);

// ReplaceAllInto for a text in place: the plain loop's step. A value no longer than its key
// is written over the text itself; otherwise the result is built in `spare` and swapped into
// text, so that a caller applying several rules passes the same spare and two buffers serve
// them all.
template <typename Char>
std::size_t ReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                       std::basic_string_view<Char> to, std::basic_string<Char>& spare);

extern template std::size_t ReplaceAllInto<char>(std::string_view, std::string_view,
                                                 std::string_view, std::string&);
extern template std::size_t ReplaceAllInto<char16_t>(std::u16string_view, std::u16string_view,
                                                     std::u16string_view, std::u16string&);
extern template std::size_t ReplaceAllInPlace<char>(char*, std::size_t, std::string_view,
                                                    std::string_view, std::size_t&);
extern template std::size_t ReplaceAllInPlace<char16_t>(char16_t*, std::size_t, std::u16string_view,
                                                        std::u16string_view, std::size_t&);
extern template std::size_t ReplaceAll<char>(std::string&, std::string_view, std::string_view,
                                             std::string&);
extern template std::size_t ReplaceAll<char16_t>(std::u16string&, std::u16string_view,
                                                 std::u16string_view, std::u16string&);

}  // namespace vornel::replacement
