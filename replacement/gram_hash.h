#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornel::replacement {

// Grams are runs of bytes that begin on a unit that can start a character. UTF-8 grams are
// 3, 4, 6 and 8 bytes long (one or two Japanese characters fit exactly), UTF-16 grams 2, 4 and
// 8 bytes (one, two and four characters). Both the text index and the probes for a key use
// this one definition, so a key can only occur where every gram of the key is present.
template <typename Char>
struct GramLengths;
template <>
struct GramLengths<char> {
  static constexpr std::size_t kBytes[] = {8, 6, 4, 3};
};
template <>
struct GramLengths<char16_t> {
  static constexpr std::size_t kBytes[] = {8, 4, 2};
};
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

// Grams begin only on units that can start a character (not a UTF-8 continuation byte, not
// a UTF-16 low surrogate). Whether a unit qualifies depends on the unit alone, so a key and
// the text it occurs in agree on it, whatever the bytes; Japanese UTF-8 text then has a third
// as many grams to index.
inline bool IsGramStart(char unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) != 0x80;
}
inline bool IsGramStart(char16_t unit) {
  return unit < 0xDC00 || unit > 0xDFFF;
}

// Calls visit(row) for every gram lying wholly inside units[0, count).
template <typename Char, typename Visit>
void ForEachGramRow(const Char* units, std::size_t count, unsigned rowBits, Visit&& visit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(units);
  const std::size_t totalBytes = count * sizeof(Char);
  std::size_t i = 0;
  for (; i * sizeof(Char) + kLongestGramBytes <= totalBytes; ++i) {
    if (!IsGramStart(units[i])) continue;
    std::uint64_t value;
    std::memcpy(&value, bytes + i * sizeof(Char), sizeof value);
    for (std::size_t gramBytes : GramLengths<Char>::kBytes) {
      visit(GramRow(LowBytes(value, gramBytes), gramBytes, rowBits));
    }
  }
  for (; i < count; ++i) {
    if (!IsGramStart(units[i])) continue;
    const std::size_t offset = i * sizeof(Char);
    const std::size_t left = totalBytes - offset;
    const std::uint64_t value = LoadGramBytes(bytes + offset, left);
    for (std::size_t gramBytes : GramLengths<Char>::kBytes) {
      if (gramBytes <= left) visit(GramRow(LowBytes(value, gramBytes), gramBytes, rowBits));
    }
  }
}

}  // namespace vornel::replacement
