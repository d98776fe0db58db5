#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornel::replacement {

// Grams are runs of 2, 4 and 8 bytes that begin on a unit boundary. Both the text index and
// the probes for a key use this one definition, so a key can only occur where every gram of
// the key is present.
inline constexpr std::size_t kGramByteLengths[] = {8, 4, 2};
inline constexpr std::size_t kLongestGramBytes = 8;

// Filter row of one gram: `value` holds the gram's bytes (zero above them).
inline std::uint32_t GramRow(std::uint64_t value, std::size_t gramBytes, unsigned rowBits) {
  std::uint64_t x = value ^ (static_cast<std::uint64_t>(gramBytes) << 60);
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 29;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return static_cast<std::uint32_t>(x >> (64 - rowBits));
}

inline std::uint64_t LoadGramBytes(const unsigned char* bytes, std::size_t available) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes, available < 8 ? available : 8);
  return value;
}

inline std::uint64_t LowBytes(std::uint64_t value, std::size_t count) {
  return count >= 8 ? value : value & ((std::uint64_t{1} << (8 * count)) - 1);
}

// Calls visit(row) for every gram lying wholly inside units[0, count).
template <typename Char, typename Visit>
void ForEachGramRow(const Char* units, std::size_t count, unsigned rowBits, Visit&& visit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(units);
  const std::size_t totalBytes = count * sizeof(Char);
  std::size_t offset = 0;
  for (; offset + kLongestGramBytes <= totalBytes; offset += sizeof(Char)) {
    std::uint64_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    visit(GramRow(value, 8, rowBits));
    visit(GramRow(value & 0xffffffffULL, 4, rowBits));
    visit(GramRow(value & 0xffffULL, 2, rowBits));
  }
  for (; offset < totalBytes; offset += sizeof(Char)) {
    const std::size_t left = totalBytes - offset;
    const std::uint64_t value = LoadGramBytes(bytes + offset, left);
    for (std::size_t gramBytes : kGramByteLengths) {
      if (gramBytes <= left && gramBytes >= sizeof(Char)) {
        visit(GramRow(LowBytes(value, gramBytes), gramBytes, rowBits));
      }
    }
  }
}

}  // namespace vornel::replacement
