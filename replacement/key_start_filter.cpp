/*
 * Builds the filter's tables from the first three bytes of each key and runs the vector scan over
 * whole blocks of text. The constructor sets a group bit in the low-half and high-half tables of
 * each window byte, and marks the filter usable only when AVX2 runs and some key is non-empty.
 * Masks trims the request to blocks whose reads stay inside the text, then hands them to the AVX2
 * scan.
 */
#include "replacement/key_start_filter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "replacement/substring_search.h"

namespace vornel::replacement {
namespace {

constexpr std::size_t kGroups = 8;

}  // namespace

KeyStartFilter::KeyStartFilter(std::span<const std::string_view> keys) {
  // The distinct windows, sorted, so that neighbours (which share their first bytes) go to
  // one group and add few halves to its tables.
  std::vector<std::string> windows;
  for (const std::string_view key : keys) {
    if (!key.empty()) windows.emplace_back(key.substr(0, kWindowBytes));
  }
  if (windows.empty() || !CanUse(SearchPath::Avx2)) return;
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
  for (std::size_t w = 0; w < windows.size(); ++w) {
    const std::string& window = windows[w];
    // Sorted windows are spread evenly over the eight groups: with 20 windows, window 5 gets
    // 5*8/20 = 2 (bit 4) and window 19 gets 7 (bit 0x80); with 3 windows each gets its own group,
    // 0, 2 and 5.
    const auto bit = static_cast<std::uint8_t>(1u << (w * kGroups / windows.size()));
    // The window is at most three bytes long because of substr, so width never exceeds
    // kWindowBytes.
    tables_.width = std::max(tables_.width, window.size());
    for (std::size_t at = 0; at < kWindowBytes; ++at) {
      // Past the end of a short window, every half carries the bit, so any byte passes there.
      if (at >= window.size()) {
        for (std::size_t half = 0; half < 16; ++half) {
          tables_.low[at][half] |= bit;
          tables_.high[at][half] |= bit;
        }
        continue;
      }
      const auto byte = static_cast<unsigned char>(window[at]);
      tables_.low[at][byte & 0x0F] |= bit;
      tables_.high[at][byte >> 4] |= bit;
    }
  }
  usable_ = true;
}

std::size_t KeyStartFilter::Masks(const char* text, std::size_t size, std::size_t from,
                                  std::uint32_t* masks, std::size_t maxBlocks) const {
  const std::size_t end = VectorEnd(size);
  // For example, size 100 gives VectorEnd 98, so from 0 yields 98/32 = 3 blocks: places 0 to 95,
  // reading up to byte 97.
  const std::size_t blocks = end > from ? std::min(maxBlocks, (end - from) / kBlockBytes) : 0;
#if defined(VORNEL_SEARCH_AVX2)
  return filter_detail::MasksAvx2(tables_, text, from, masks, blocks);
#else
  (void)text;
  (void)masks;
  (void)blocks;
  // Without the AVX2 build, it reports that no blocks were looked at.
  return 0;
#endif
}

}  // namespace vornel::replacement
