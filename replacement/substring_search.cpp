/*
 * Every public search here goes through Find, which picks one of three scan paths. Find first
 * rejects a start where the needle cannot fit. On the vector paths, a one-byte needle goes to
 * memchr. Otherwise Find dispatches to FindAvx2, to FindSse2 (which runs the plain loop when the
 * build has no SSE2) or to FindPlainOrAll. With a non-null `all`, Find collects every
 * non-overlapping occurrence and returns npos. HasAvx2 and WidestPath keep their answers in
 * function-local statics, so the processor is queried only once.
 */
#include "replacement/substring_search.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "replacement/substring_search_paths.h"
#include "replacement/substring_search_wide.h"

namespace vornel::replacement {
namespace {

using search_detail::FindPlain;
using search_detail::FindWide;
using search_detail::kNotFound;

#if defined(__SSE2__)
// FindWide's Lanes for 16-byte SSE2 vectors; Load is unaligned, so a block can start at any unit
// position.
struct Sse2Lanes {
  using Vector = __m128i;
  static constexpr std::size_t kBytes = 16;
  static Vector Broadcast(char unit) { return _mm_set1_epi8(unit); }
  static Vector Broadcast(char16_t unit) { return _mm_set1_epi16(static_cast<short>(unit)); }
  template <typename Char>
  static Vector Load(const Char* units) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
  }
  // The comparison is byte by byte even for char16_t, so movemask sets two bits per 16-bit unit,
  // which FindWide thins to one.
  static std::uint32_t MatchMask(Vector a, Vector b, Vector c, Vector d) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(c, d))));
  }
};
#endif

#if defined(VORNEL_SEARCH_AVX2)
using search_detail::FindAvx2;
#endif

// With `all`, each new search starts at at + length, so matches never overlap: "aaaa" and "aa"
// give 0, then 2, then kNotFound.
template <typename Char>
std::size_t FindPlainOrAll(const Char* haystack, std::size_t size, const Char* needle,
                           std::size_t length, std::size_t from, std::vector<std::size_t>* all) {
  if (all == nullptr) return FindPlain(haystack, size, needle, length, from);
  for (std::size_t at; (at = FindPlain(haystack, size, needle, length, from)) != kNotFound;) {
    all->push_back(at);
    from = at + length;
  }
  return kNotFound;
}

template <typename Char>
std::size_t FindSse2(const Char* haystack, std::size_t size, const Char* needle, std::size_t length,
                     std::size_t from, std::vector<std::size_t>* all) {
#if defined(__SSE2__)
  return FindWide<Sse2Lanes>(haystack, size, needle, length, from, all);
#else
  return FindPlainOrAll(haystack, size, needle, length, from, all);
#endif
}

// The static is initialized on the first call only, so the CPU feature check runs once, even with
// several threads calling.
bool HasAvx2() {
#if defined(VORNEL_SEARCH_AVX2)
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  return hasAvx2;
#else
  return false;
#endif
}

SearchPath WidestPath() {
  static const SearchPath widest = HasAvx2() ? SearchPath::Avx2
#if defined(__SSE2__)
                                             : SearchPath::Sse2;
#else
                                             : SearchPath::Plain;
#endif
  return widest;
}

// The first occurrence at or after `from`; with `all`, every occurrence that does not overlap
// an earlier one, appended to it.
template <typename Char>
std::size_t Find(SearchPath path, std::basic_string_view<Char> haystack,
                 std::basic_string_view<Char> needle, std::size_t from,
                 std::vector<std::size_t>* all = nullptr) {
  constexpr auto npos = std::basic_string_view<Char>::npos;
  // Checking from < size first keeps size - from from wrapping around. Example: size 5, from 3,
  // needle "abc": 2 < 3 gives npos before any vector code reads past the end.
  if (from >= haystack.size() || haystack.size() - from < needle.size()) return npos;
  const Char* text = haystack.data();
  const std::size_t size = haystack.size();
  if constexpr (sizeof(Char) == 1) {
    // Only the vector paths take memchr, so the Plain path still runs FindPlain for one-byte
    // needles.
    if (needle.size() == 1 && path != SearchPath::Plain) {
      for (;;) {
        const void* hit = std::memchr(text + from, needle[0], size - from);
        if (hit == nullptr) return npos;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        if (all == nullptr) return at;
        all->push_back(at);
        from = at + 1;
        // A hit on the last byte makes from equal size, which ends the loop.
        if (from >= size) return npos;
      }
    }
  }
  std::size_t at = kNotFound;
  switch (path) {
    // Without VORNEL_SEARCH_AVX2 this case has no break and falls through to the Sse2 path.
    case SearchPath::Avx2:
#if defined(VORNEL_SEARCH_AVX2)
      at = FindAvx2(text, size, needle.data(), needle.size(), from, all);
      break;
#endif
    case SearchPath::Sse2:
      at = FindSse2(text, size, needle.data(), needle.size(), from, all);
      break;
    case SearchPath::Plain:
      at = FindPlainOrAll(text, size, needle.data(), needle.size(), from, all);
      break;
  }
  // kNotFound from the helpers is mapped to the npos that callers of the string_view overloads
  // compare against.
  return at == kNotFound ? npos : at;
}

}  // namespace

bool CanUse(SearchPath path) {
  switch (path) {
    case SearchPath::Plain:
      return true;
    case SearchPath::Sse2:
      // Without SSE2 in the build, this path runs the plain one.
      return true;
    case SearchPath::Avx2:
      return HasAvx2();
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

std::size_t FindUnits(std::string_view haystack, std::string_view needle, std::size_t from) {
  return Find(WidestPath(), haystack, needle, from);
}

std::size_t FindUnits(std::u16string_view haystack, std::u16string_view needle, std::size_t from) {
  return Find(WidestPath(), haystack, needle, from);
}

// The whole haystack is searched, starting at 0; found positions are appended after whatever
// `positions` already holds.
void FindAllUnits(std::string_view haystack, std::string_view needle,
                  std::vector<std::size_t>& positions) {
  Find(WidestPath(), haystack, needle, 0, &positions);
}

void FindAllUnits(std::u16string_view haystack, std::u16string_view needle,
                  std::vector<std::size_t>& positions) {
  Find(WidestPath(), haystack, needle, 0, &positions);
}

void FindAllUnitsOn(SearchPath path, std::string_view haystack, std::string_view needle,
                    std::vector<std::size_t>& positions) {
  Find(path, haystack, needle, 0, &positions);
}

void FindAllUnitsOn(SearchPath path, std::u16string_view haystack, std::u16string_view needle,
                    std::vector<std::size_t>& positions) {
  Find(path, haystack, needle, 0, &positions);
}

std::size_t FindUnitsOn(SearchPath path, std::string_view haystack, std::string_view needle,
                        std::size_t from) {
  return Find(path, haystack, needle, from);
}

std::size_t FindUnitsOn(SearchPath path, std::u16string_view haystack, std::u16string_view needle,
                        std::size_t from) {
  return Find(path, haystack, needle, from);
}

}  // namespace vornel::replacement
