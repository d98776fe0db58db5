// Built with AVX2 enabled (see CMakeLists.txt); called only when the processor has it.
#include "replacement/key_start_filter.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace vornel::replacement::filter_detail {
namespace {

// The 16-byte table is copied into both 128-bit lanes because _mm256_shuffle_epi8 looks up within
// each lane separately. The aligned load relies on each alignas(32) row being 16 bytes long.
inline __m256i Table(const std::uint8_t (&half)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(half)));
}

// Width is a template constant so that the window loop unrolls and the tables stay in registers.
template <std::size_t Width>
std::size_t Scan(const KeyStartFilter::Tables& tables, const char* text, std::size_t from,
                 std::uint32_t* masks, std::size_t blocks) {
  __m256i low[Width];
  __m256i high[Width];
  for (std::size_t at = 0; at < Width; ++at) {
    low[at] = Table(tables.low[at]);
    high[at] = Table(tables.high[at]);
  }
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  const char* block = text + from;
  for (std::size_t b = 0; b < blocks; ++b, block += KeyStartFilter::kBlockBytes) {
    // All group bits start set, and each window byte ANDs away the groups it rules out.
    __m256i groups = _mm256_set1_epi8(-1);
    for (std::size_t k = 0; k < Width; ++k) {
      // Loading at offset k puts, in lane i, the byte k places after place i.
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + k));
      const __m256i lows = _mm256_and_si256(bytes, nibble);
      // AVX2 has no 8-bit shift, so 16-bit lanes are shifted and the bits carried in from the
      // neighbouring byte are masked off.
      const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
      groups = _mm256_and_si256(groups, _mm256_and_si256(_mm256_shuffle_epi8(low[k], lows),
                                                         _mm256_shuffle_epi8(high[k], highs)));
    }
    // A byte equal to zero means no group passed; the inverted movemask gives one bit per passing
    // place.
    masks[b] = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(groups, zero)));
  }
  return blocks;
}

}  // namespace

std::size_t MasksAvx2(const KeyStartFilter::Tables& tables, const char* text, std::size_t from,
                      std::uint32_t* masks, std::size_t blocks) {
  switch (tables.width) {
    case 1:
      return Scan<1>(tables, text, from, masks, blocks);
    case 2:
      return Scan<2>(tables, text, from, masks, blocks);
    // Width is 1 to 3, so the default case handles three-byte windows.
    default:
      return Scan<3>(tables, text, from, masks, blocks);
  }
}

}  // namespace vornel::replacement::filter_detail
#endif
