#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/code_page.h"

namespace vornel::platform {

// One character's bytes as the tables hold them: up to three bytes, the first in the lowest
// eight bits, their count in the next four bits (0: no character), and in the highest four
// bits, for reading, how many bytes of the code page the character took.
using PackedBytes = std::uint32_t;

constexpr std::size_t PackedLength(PackedBytes packed) {
  return (packed >> 24) & 0xF;
}
constexpr std::size_t PackedSource(PackedBytes packed) {
  return packed >> 28;
}

// The bytes below 80 that a code page does not map to themselves (CP932's tables swap the
// control bytes 1A, 1C and 7F), so that runs of ASCII can be copied eight bytes at a time
// everywhere else.
struct AsciiExceptions {
  static constexpr std::size_t kMaxExceptions = 4;
  std::array<std::uint64_t, kMaxExceptions> repeated{};  // each such byte in all eight places
  std::size_t count = 0;
  bool tooMany = false;  // then no word is copied whole

  void Add(unsigned char byte);
  // True when all eight bytes of the word are ASCII that stands for itself.
  bool PlainWord(std::uint64_t word) const {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    if ((word & kHigh) != 0 || tooMany) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t same = word ^ repeated[i];  // a zero byte where the word has it
      if (((same - kLow) & ~same & kHigh) != 0) return false;
    }
    return true;
  }
};

// What the byte sequences of CP932 or EUC-JP read as, in UTF-8. Built once, at its first use,
// by reading every byte, every lead byte with every second byte and every three-byte sequence
// through ICU's strict converter (icu_codec.h), so that it cannot read anything differently
// from ICU. EUC-JP's one-way sequences are left out.
struct DecodeTable {
  // The table of a legacy code page, or null when ICU's converter has a form these tables
  // cannot hold (a sequence read as several characters, or as one beyond U+FFFF); then the
  // callers convert through ICU.
  static const DecodeTable* For(CodePage codePage);

  // What each byte reads as alone; no character for lead bytes and bytes that are none.
  std::array<PackedBytes, 256> single{};
  // For every byte: what each second byte makes of it as a two-byte character; a row of no
  // character for a byte that does not lead one, so that a byte and the next can be looked up
  // together without asking first what the byte is.
  std::array<const PackedBytes*, 256> pairs{};
  // For a lead byte of three-byte characters: per second byte, what each third byte makes.
  std::array<const PackedBytes* const*, 256> triples{};
  // How many bytes the character that each byte starts takes (1 where it starts none), so
  // that the next character's place is known without waiting for the table's lookups.
  std::array<std::uint8_t, 256> sourceLength{};
  AsciiExceptions ascii;

  std::deque<std::array<PackedBytes, 256>> rows;  // what pairs and triples point into
  std::deque<std::array<const PackedBytes*, 256>> tripleRows;
};

// How each character of the BMP is written in CP932 or EUC-JP: ICU's strict converter's own
// choice where several byte sequences read as the same character. No character beyond U+FFFF
// can be written in either code page. Built once, at its first use, by writing every
// character of the BMP through ICU.
struct EncodeTable {
  // The table of a legacy code page, or null when ICU's converter writes some character in a
  // form the table cannot hold (more than three bytes); then the callers convert through ICU.
  static const EncodeTable* For(CodePage codePage);

  // How a character of the BMP is written; no character where it cannot be.
  PackedBytes Of(char32_t code) const { return blocks[code >> 8][code & 0xFF]; }

  // Per 256 characters: a block of what they are written as, or one of no character where
  // none of them can be written (most of the BMP), so that little memory is touched.
  std::array<const PackedBytes*, 256> blocks{};
  std::deque<std::array<PackedBytes, 256>> storage;
  AsciiExceptions ascii;
};

}  // namespace vornel::platform
