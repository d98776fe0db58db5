#include "platform/utf8_check.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORNEL_UTF8_CHECK_AVX2 1
#include <immintrin.h>
#endif

namespace vornel::platform {
namespace {

// The byte-by-byte check from position i, which must start a character (or be the end).
// Runs of ASCII are skipped eight bytes at a time, and three-byte characters whose lead
// byte needs no range check of the second byte (most of Japanese) are taken in one step.
std::size_t FirstInvalidUtf8From(std::string_view s, std::size_t i) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      for (std::uint64_t word; i + 8 <= size; i += 8) {
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) break;
      }
      continue;
    }
    if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) && i + 2 < size) {
      if ((bytes[i + 1] & 0xC0) != 0x80 || (bytes[i + 2] & 0xC0) != 0x80) return i;
      i += 3;
      continue;
    }
    const std::size_t length = Utf8CharLength(s, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

#if VORNEL_UTF8_CHECK_AVX2

// 32 bytes at a time: every byte is classified from its own high nibble and the high and low
// nibble of the byte before it through three 16-entry tables; a byte is wrong when one error
// kind is flagged by all three. The kinds are chosen so that each invalid form of a
// two-byte window sets one bit in all three lookups.
constexpr std::uint8_t kTooShort = 1 << 0;      // a lead byte, then no continuation byte
constexpr std::uint8_t kTooLong = 1 << 1;       // ASCII, then a continuation byte
constexpr std::uint8_t kOverlong3 = 1 << 2;     // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;      // F4 90..BF, F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;     // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;     // C0 or C1, then a continuation byte
constexpr std::uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
constexpr std::uint8_t kTwoContinuations = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

// Each table twice, once for each 128-bit lane of the byte shuffle.
alignas(32) constexpr std::uint8_t kPreviousHighNibble[32] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,
    kTwoContinuations,
    kTooShort | kOverlong2,
    kTooShort,
    kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};

constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
alignas(32) constexpr std::uint8_t kPreviousLowNibble[32] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge | kSurrogate,
    kLarge,
    kLarge,
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,
    kCarry | kOverlong2,
    kCarry,
    kCarry,
    kCarry | kTooLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge,
    kLarge | kSurrogate,
    kLarge,
    kLarge};

constexpr std::uint8_t kCont80 =
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4;
constexpr std::uint8_t kCont90 = kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge;
constexpr std::uint8_t kContA0 = kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge;
alignas(32) constexpr std::uint8_t kCurrentHighNibble[32] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kCont80,   kCont90,   kContA0,   kContA0,   kTooShort, kTooShort, kTooShort, kTooShort,
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kCont80,   kCont90,   kContA0,   kContA0,   kTooShort, kTooShort, kTooShort, kTooShort};

// A block whose last bytes start a character that needs bytes of the next block: at least
// C0 in the last byte, E0 in the one before, F0 in the one before that.
alignas(32) constexpr std::uint8_t kIncompleteAbove[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF};

struct BlockChecker {
  __m256i error;
  __m256i previous;
  __m256i previousIncomplete;
};

__attribute__((target("avx2"))) inline __m256i Load(const std::uint8_t* table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

// The input shifted by n bytes, with the last n bytes of the previous block in front.
template <int n>
__attribute__((target("avx2"))) inline __m256i ShiftedIn(__m256i input, __m256i previous) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) inline __m256i HighNibbles(__m256i bytes) {
  return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

__attribute__((target("avx2"))) inline void CheckBlock(BlockChecker& checker, __m256i input) {
  if (_mm256_movemask_epi8(input) == 0) {
    // All ASCII: wrong only when the previous block left a character unfinished.
    checker.error = _mm256_or_si256(checker.error, checker.previousIncomplete);
    checker.previousIncomplete = _mm256_setzero_si256();
    checker.previous = input;
    return;
  }
  const __m256i previous1 = ShiftedIn<1>(input, checker.previous);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(Load(kPreviousHighNibble), HighNibbles(previous1)),
                       _mm256_shuffle_epi8(Load(kPreviousLowNibble),
                                           _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)))),
      _mm256_shuffle_epi8(Load(kCurrentHighNibble), HighNibbles(input)));
  // Two and three bytes after a three- or four-byte lead a continuation byte is required:
  // exactly the places where the tables must have flagged two continuations in a row.
  const __m256i third = _mm256_subs_epu8(ShiftedIn<2>(input, checker.previous),
                                         _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(ShiftedIn<3>(input, checker.previous),
                                          _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i required =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  checker.error = _mm256_or_si256(checker.error, _mm256_xor_si256(required, special));
  checker.previousIncomplete = _mm256_subs_epu8(input, Load(kIncompleteAbove));
  checker.previous = input;
}

// Where the first fault may lie: the start of the first block that shows one (the fault is
// in it or in the few bytes before it), or npos when the whole text is valid UTF-8.
__attribute__((target("avx2"))) std::size_t FirstSuspectBlockAvx2(std::string_view s) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  BlockChecker checker{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    CheckBlock(checker, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)));
    if (!_mm256_testz_si256(checker.error, checker.error)) return i;
  }
  if (i < size) {
    // Zero bytes are ASCII, so padding the tail also catches a character cut off at the end.
    alignas(32) unsigned char tail[32] = {};
    std::memcpy(tail, bytes + i, size - i);
    CheckBlock(checker, _mm256_load_si256(reinterpret_cast<const __m256i*>(tail)));
    if (!_mm256_testz_si256(checker.error, checker.error)) return i;
  }
  if (!_mm256_testz_si256(checker.previousIncomplete, checker.previousIncomplete)) return size;
  return std::string_view::npos;
}

bool HasAvx2() {
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  return hasAvx2;
}

#endif

}  // namespace

std::size_t Utf8CharLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool CanUse(Utf8CheckPath path) {
  switch (path) {
    case Utf8CheckPath::Plain:
      return true;
    case Utf8CheckPath::Avx2:
#if VORNEL_UTF8_CHECK_AVX2
      return HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

std::size_t FirstInvalidUtf8On(Utf8CheckPath path, std::string_view s) {
#if VORNEL_UTF8_CHECK_AVX2
  if (path == Utf8CheckPath::Avx2) {
    const std::size_t suspect = FirstSuspectBlockAvx2(s);
    if (suspect == std::string_view::npos) return suspect;
    // Everything well before the suspect block is valid, so any byte there that is not a
    // continuation byte starts a character, and the exact position is found from there.
    constexpr std::size_t kMargin = 64;
    std::size_t start = suspect > kMargin ? suspect - kMargin : 0;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    return FirstInvalidUtf8From(s, start);
  }
#else
  (void)path;
#endif
  return FirstInvalidUtf8From(s, 0);
}

std::size_t FirstInvalidUtf8(std::string_view s) {
  return FirstInvalidUtf8On(
      CanUse(Utf8CheckPath::Avx2) ? Utf8CheckPath::Avx2 : Utf8CheckPath::Plain, s);
}

}  // namespace vornel::platform
