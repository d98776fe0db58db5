#pragma once

#include <cstddef>
#include <string_view>

namespace vornel::replacement {

// Position of the first occurrence of needle in haystack at or after `from`, or npos.
// needle must not be empty.
std::size_t FindUnits(std::string_view haystack, std::string_view needle, std::size_t from);
std::size_t FindUnits(std::u16string_view haystack, std::u16string_view needle, std::size_t from);

}  // namespace vornel::replacement
