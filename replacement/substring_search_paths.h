#pragma once

#include <cstddef>
#include <vector>

namespace vornel::replacement::search_detail {

// FindWide built for AVX2 (substring_search_avx2.cpp), present when the build targets x86-64.
// Returns the position found, or SIZE_MAX; with `all`, appends every occurrence to it (see
// FindWide). Must be called only on a processor with AVX2.
std::size_t FindAvx2(const char* haystack, std::size_t size, const char* needle, std::size_t length,
                     std::size_t from, std::vector<std::size_t>* all);
std::size_t FindAvx2(const char16_t* haystack, std::size_t size, const char16_t* needle,
                     std::size_t length, std::size_t from, std::vector<std::size_t>* all);

}  // namespace vornel::replacement::search_detail
