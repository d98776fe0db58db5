#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vornel::replacement {

// Position of the first occurrence of needle in haystack at or after `from`, or npos.
// needle must not be empty. Uses the widest vector path the processor has.
std::size_t FindUnits(std::string_view haystack, std::string_view needle, std::size_t from);
std::size_t FindUnits(std::u16string_view haystack, std::u16string_view needle, std::size_t from);

// Appends to `positions` every occurrence of needle in haystack, leftmost first, each
// starting after the end of the one before (as a replace-all takes them). needle must not be
// empty. Example: "aaaa" and "aa" give 0 and 2.
void FindAllUnits(std::string_view haystack, std::string_view needle,
                  std::vector<std::size_t>& positions);
void FindAllUnits(std::u16string_view haystack, std::u16string_view needle,
                  std::vector<std::size_t>& positions);

// The ways FindUnits can scan: one unit at a time, or 16 or 32 bytes of positions at once.
// Every path gives the same result; FindUnits takes the widest the processor has.
enum class SearchPath { Plain, Sse2, Avx2 };

// True when this build and processor can run the path.
bool CanUse(SearchPath path);

// FindUnits on the given path, which CanUse must allow: for tests, so that every path runs
// on any machine that has it, not only the widest.
std::size_t FindUnitsOn(SearchPath path, std::string_view haystack, std::string_view needle,
                        std::size_t from);
std::size_t FindUnitsOn(SearchPath path, std::u16string_view haystack, std::u16string_view needle,
                        std::size_t from);
void FindAllUnitsOn(SearchPath path, std::string_view haystack, std::string_view needle,
                    std::vector<std::size_t>& positions);
void FindAllUnitsOn(SearchPath path, std::u16string_view haystack, std::u16string_view needle,
                    std::vector<std::size_t>& positions);

}  // namespace vornel::replacement
