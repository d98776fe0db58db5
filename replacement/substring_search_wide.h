#pragma once

// The vector search behind FindUnits, written once for every vector width. Each translation
// unit that includes this header compiles it for its own instruction set with its own
// Lanes type; everything here has internal linkage, so that no copy built for one
// instruction set can stand in for another at link time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vornel::replacement::search_detail {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

template <typename Char>
bool SameUnits(const Char* a, const Char* b, std::size_t count) {
  // Most keys are a few units long: a call to memcmp would cost more than the comparison.
  if (count <= 8) {
    for (std::size_t i = 0; i < count; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  return std::memcmp(a, b, count * sizeof(Char)) == 0;
}

// One unit at a time, for the last few positions and for the plain path.
template <typename Char>
std::size_t FindPlain(const Char* haystack, std::size_t size, const Char* needle,
                      std::size_t length, std::size_t from) {
  for (std::size_t at = from; at + length <= size; ++at) {
    if (haystack[at] == needle[0] && SameUnits(haystack + at, needle, length)) return at;
  }
  return kNotFound;
}

// The two units of the needle compared at every position before the full comparison. In
// UTF-8 the first byte of a Japanese character is one of a few lead bytes that fill the text,
// while a character's last byte varies: so with four bytes or more, the byte three before
// the last stands in for the first.
template <typename Char>
std::size_t ProbeOffset(std::size_t length) {
  return sizeof(Char) == 1 && length >= 4 ? length - 4 : 0;
}

// Compares two units of the needle at Lanes::kBytes bytes' worth of positions at once and
// checks the full needle only where both agree, which in real text is rare. Lanes provides
// Vector, kBytes, Broadcast(unit), Load(pointer) and MatchMask(a, b, c, d): a bit per byte
// where a equals b and c equals d, unit by unit.
// With a non-null `all`, every occurrence that does not overlap an earlier one is appended to
// it and the search goes on after it (returning kNotFound at the end); else the first is
// returned.
template <typename Lanes, typename Char>
std::size_t FindWide(const Char* haystack, std::size_t size, const Char* needle, std::size_t length,
                     std::size_t from, std::vector<std::size_t>* all) {
  constexpr std::size_t kLanes = Lanes::kBytes / sizeof(Char);
  const std::size_t probeOffset = ProbeOffset<Char>(length);
  const std::size_t lastOffset = length - 1;
  const typename Lanes::Vector probe = Lanes::Broadcast(needle[probeOffset]);
  const typename Lanes::Vector last = Lanes::Broadcast(needle[lastOffset]);
  std::size_t at = from;
  while (at + lastOffset + kLanes <= size) {
    std::uint32_t mask = Lanes::MatchMask(Lanes::Load(haystack + at + probeOffset), probe,
                                          Lanes::Load(haystack + at + lastOffset), last);
    if constexpr (sizeof(Char) == 2) mask &= 0x55555555u;  // one bit per unit
    std::size_t next = at + kLanes;
    while (mask != 0) {
      const std::size_t lane = static_cast<std::size_t>(__builtin_ctz(mask)) / sizeof(Char);
      if (SameUnits(haystack + at + lane, needle, length)) {
        if (all == nullptr) return at + lane;
        all->push_back(at + lane);
        next = at + lane + length;
        break;
      }
      mask &= mask - 1;
    }
    at = next;
  }
  if (all == nullptr) return FindPlain(haystack, size, needle, length, at);
  for (std::size_t found; (found = FindPlain(haystack, size, needle, length, at)) != kNotFound;) {
    all->push_back(found);
    at = found + length;
  }
  return kNotFound;
}

}  // namespace
}  // namespace vornel::replacement::search_detail
