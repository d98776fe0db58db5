#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace vornel::platform {

// One character's bytes as the tables hold them: up to three bytes, the first in the lowest
// eight bits, their count in the next four bits (0: no character), and in the highest four
// bits, for reading, how many bytes of the code page the character took (three bits) and
// whether the code page has other codes for the same character (kSeveralCodes).
using PackedBytes = std::uint32_t;

inline constexpr PackedBytes kSeveralCodes = PackedBytes{1} << 31;

constexpr std::size_t PackedLength(PackedBytes packed) {
  return (packed >> 24) & 0xF;
}
constexpr std::size_t PackedSource(PackedBytes packed) {
  return (packed >> 28) & 0x7;
}

// Packs up to three bytes, with the number of bytes they were read from (0 for writing).
PackedBytes PackBytes(std::string_view bytes, std::size_t sourceLength = 0);

// The code point of a character's packed UTF-8.
char32_t CodePointOf(PackedBytes utf8);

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
// through ICU's strict converter (icu_codec.h). Then CP932 reads the single bytes 80, A0 and
// FD-FF as Windows reads them (U+0080, U+F8F0-U+F8F3), and EUC-JP reads every sequence as the
// C library's iconv reads it (six codes differ from ICU's, and what iconv refuses is left out),
// when the C library has that converter. Characters with several codes are marked with
// kSeveralCodes, so that a reader can note which one a text used.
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

// How each character of the BMP is written in CP932 or EUC-JP. CP932: ICU's strict
// converter's own choice where several byte sequences read as the same character, built once,
// at its first use, by writing every character of the BMP through ICU; and the single bytes
// that Windows reads. EUC-JP: each character the decoding table reads, by the code it is read
// from. In both, the characters the two code pages' tables read differently from one JIS X
// 0208 code (the wave dash U+301C and U+FF5E, U+2016 and U+2225, U+2212 and U+FF0D, U+00A2,
// U+00A3, U+00AC and their full-width twins) are written, one way, as that code where the
// code page has no code of its own for them. No character beyond U+FFFF can be written.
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

  // Sets how a character (not ASCII) is written, copying its block into storage first when
  // the block is not yet this table's own (a copy of another table's blocks shares them).
  void Set(char32_t code, PackedBytes bytes);
};

}  // namespace vornel::platform
