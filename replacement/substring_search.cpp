#include "replacement/substring_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace vornel::replacement {
namespace {

template <typename Char>
bool SameUnits(const Char* a, const Char* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(Char)) == 0;
}

// Plain scan, for the last few positions and for machines without SSE2.
template <typename Char>
std::size_t FindPlain(const Char* haystack, std::size_t size, const Char* needle,
                      std::size_t length, std::size_t from) {
  for (std::size_t at = from; at + length <= size; ++at) {
    if (haystack[at] == needle[0] && SameUnits(haystack + at, needle, length)) return at;
  }
  return static_cast<std::size_t>(-1);
}

// The two units of the needle compared at every position before the full comparison. In
// UTF-8 the first byte of a Japanese character is one of a few lead bytes that fill the text,
// while a character's last byte varies: so with four bytes or more, the byte three before
// the last stands in for the first.
template <typename Char>
std::size_t ProbeOffset(std::size_t length) {
  return sizeof(Char) == 1 && length >= 4 ? length - 4 : 0;
}

#if defined(__SSE2__)
// Compares two units of the needle at 16 bytes' worth of positions at once and checks the
// full needle only where both agree, which in real text is rare.
template <typename Char>
std::size_t FindWide(const Char* haystack, std::size_t size, const Char* needle, std::size_t length,
                     std::size_t from) {
  constexpr std::size_t kLanes = 16 / sizeof(Char);
  const std::size_t probeOffset = ProbeOffset<Char>(length);
  const std::size_t lastOffset = length - 1;
  __m128i probe;
  __m128i last;
  if constexpr (sizeof(Char) == 1) {
    probe = _mm_set1_epi8(static_cast<char>(needle[probeOffset]));
    last = _mm_set1_epi8(static_cast<char>(needle[lastOffset]));
  } else {
    probe = _mm_set1_epi16(static_cast<short>(needle[probeOffset]));
    last = _mm_set1_epi16(static_cast<short>(needle[lastOffset]));
  }
  std::size_t at = from;
  for (; at + lastOffset + kLanes <= size; at += kLanes) {
    const __m128i head =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at + probeOffset));
    const __m128i tail =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at + lastOffset));
    __m128i both;
    if constexpr (sizeof(Char) == 1) {
      both = _mm_and_si128(_mm_cmpeq_epi8(head, probe), _mm_cmpeq_epi8(tail, last));
    } else {
      both = _mm_and_si128(_mm_cmpeq_epi16(head, probe), _mm_cmpeq_epi16(tail, last));
    }
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(both));
    if constexpr (sizeof(Char) == 2) mask &= 0x5555u;
    while (mask != 0) {
      const std::size_t lane = static_cast<std::size_t>(__builtin_ctz(mask)) / sizeof(Char);
      if (SameUnits(haystack + at + lane, needle, length)) return at + lane;
      mask &= mask - 1;
    }
  }
  return FindPlain(haystack, size, needle, length, at);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORNEL_FIND_AVX2 1
// FindWide with 32 bytes' worth of positions at once, for processors that have AVX2.
template <typename Char>
__attribute__((target("avx2"))) std::size_t FindAvx2(const Char* haystack, std::size_t size,
                                                     const Char* needle, std::size_t length,
                                                     std::size_t from) {
  constexpr std::size_t kLanes = 32 / sizeof(Char);
  const std::size_t probeOffset = ProbeOffset<Char>(length);
  const std::size_t lastOffset = length - 1;
  __m256i probe;
  __m256i last;
  if constexpr (sizeof(Char) == 1) {
    probe = _mm256_set1_epi8(static_cast<char>(needle[probeOffset]));
    last = _mm256_set1_epi8(static_cast<char>(needle[lastOffset]));
  } else {
    probe = _mm256_set1_epi16(static_cast<short>(needle[probeOffset]));
    last = _mm256_set1_epi16(static_cast<short>(needle[lastOffset]));
  }
  std::size_t at = from;
  for (; at + lastOffset + kLanes <= size; at += kLanes) {
    const __m256i head =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + at + probeOffset));
    const __m256i tail =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + at + lastOffset));
    __m256i both;
    if constexpr (sizeof(Char) == 1) {
      both = _mm256_and_si256(_mm256_cmpeq_epi8(head, probe), _mm256_cmpeq_epi8(tail, last));
    } else {
      both = _mm256_and_si256(_mm256_cmpeq_epi16(head, probe), _mm256_cmpeq_epi16(tail, last));
    }
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(both));
    if constexpr (sizeof(Char) == 2) mask &= 0x55555555u;
    while (mask != 0) {
      const std::size_t lane = static_cast<std::size_t>(__builtin_ctz(mask)) / sizeof(Char);
      if (SameUnits(haystack + at + lane, needle, length)) return at + lane;
      mask &= mask - 1;
    }
  }
  return FindPlain(haystack, size, needle, length, at);
}

bool HasAvx2() {
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  return hasAvx2;
}
#endif

template <typename Char>
std::size_t Find(std::basic_string_view<Char> haystack, std::basic_string_view<Char> needle,
                 std::size_t from) {
  if (from >= haystack.size() || haystack.size() - from < needle.size()) {
    return std::basic_string_view<Char>::npos;
  }
  if constexpr (sizeof(Char) == 1) {
    if (needle.size() == 1) {
      const void* hit = std::memchr(haystack.data() + from, needle[0], haystack.size() - from);
      return hit == nullptr
                 ? std::string_view::npos
                 : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
    }
  }
#if defined(VORNEL_FIND_AVX2)
  if (HasAvx2()) {
    const std::size_t at =
        FindAvx2(haystack.data(), haystack.size(), needle.data(), needle.size(), from);
    return at == static_cast<std::size_t>(-1) ? std::basic_string_view<Char>::npos : at;
  }
#endif
#if defined(__SSE2__)
  const std::size_t at =
      FindWide(haystack.data(), haystack.size(), needle.data(), needle.size(), from);
#else
  const std::size_t at =
      FindPlain(haystack.data(), haystack.size(), needle.data(), needle.size(), from);
#endif
  return at == static_cast<std::size_t>(-1) ? std::basic_string_view<Char>::npos : at;
}

}  // namespace

std::size_t FindUnits(std::string_view haystack, std::string_view needle, std::size_t from) {
  return Find(haystack, needle, from);
}

std::size_t FindUnits(std::u16string_view haystack, std::u16string_view needle, std::size_t from) {
  return Find(haystack, needle, from);
}

}  // namespace vornel::replacement
