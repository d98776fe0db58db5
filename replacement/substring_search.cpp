#include "replacement/substring_search.h"

#include <cstring>

namespace vornel::replacement {

std::size_t FindUnits(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (from >= haystack.size() || haystack.size() - from < needle.size()) {
    return std::string_view::npos;
  }
  const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(),
                             needle.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

std::size_t FindUnits(std::u16string_view haystack, std::u16string_view needle,
                      std::size_t from) {
  // memmem on the bytes is far faster than a unit loop; a hit at an odd byte offset is not a
  // unit match, so the search goes on one byte further.
  const auto* bytes = reinterpret_cast<const char*>(haystack.data());
  const std::size_t totalBytes = haystack.size() * 2;
  const std::size_t needleBytes = needle.size() * 2;
  std::size_t at = from * 2;
  while (at < totalBytes && totalBytes - at >= needleBytes) {
    const void* hit = ::memmem(bytes + at, totalBytes - at, needle.data(), needleBytes);
    if (hit == nullptr) break;
    const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
    if (offset % 2 == 0) return offset / 2;
    at = offset + 1;
  }
  return std::u16string_view::npos;
}

}  // namespace vornel::replacement
