// Built with AVX2 enabled (see CMakeLists.txt); called only when the processor has it.
#include "replacement/substring_search_paths.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "replacement/substring_search_wide.h"

namespace vornel::replacement::search_detail {
namespace {

// 32-byte AVX2 vectors for FindWide, compiled only in this unit. A 32-byte movemask fills all 32
// bits of the uint32_t mask, one bit per byte position.
struct Avx2Lanes {
  using Vector = __m256i;
  static constexpr std::size_t kBytes = 32;
  static Vector Broadcast(char unit) { return _mm256_set1_epi8(unit); }
  static Vector Broadcast(char16_t unit) { return _mm256_set1_epi16(static_cast<short>(unit)); }
  template <typename Char>
  static Vector Load(const Char* units) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units));
  }
  static std::uint32_t MatchMask(Vector a, Vector b, Vector c, Vector d) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, b), _mm256_cmpeq_epi8(c, d))));
  }
};

}  // namespace

// Both overloads run this unit's own copy of FindWide, so AVX2 instructions execute only when Find
// takes its Avx2 case.
std::size_t FindAvx2(const char* haystack, std::size_t size, const char* needle, std::size_t length,
                     std::size_t from, std::vector<std::size_t>* all) {
  return FindWide<Avx2Lanes>(haystack, size, needle, length, from, all);
}

std::size_t FindAvx2(const char16_t* haystack, std::size_t size, const char16_t* needle,
                     std::size_t length, std::size_t from, std::vector<std::size_t>* all) {
  return FindWide<Avx2Lanes>(haystack, size, needle, length, from, all);
}

}  // namespace vornel::replacement::search_detail
#endif
