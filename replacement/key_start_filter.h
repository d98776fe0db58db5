#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vornel::replacement {

// A vector filter over UTF-8 text for the places where one of a few keys may begin: each key
// is put in one of eight groups, and a place passes when, for some group, each of its first
// three bytes has both halves (four bits each) among those the group's keys hold at that byte
// (a key shorter than three bytes takes any byte after its end). Every place where a key
// occurs passes; others may too, and are checked by the caller. On text where the keys' first
// bytes are rare next to the rest (digits, ASCII signs, a few kana in Japanese text), this
// skips 32 bytes per step instead of looking at every character.
// Example: KeyStartFilter filter(keys); if (filter.Usable()) mask = filter.NextBlock(...).
class KeyStartFilter {
 public:
  static constexpr std::size_t kBlockBytes = 32;
  static constexpr std::size_t kWindowBytes = 3;

  // Empty keys are ignored.
  explicit KeyStartFilter(std::span<const std::string_view> keys);

  // True when the processor can run the filter and there is at least one key.
  bool Usable() const { return usable_; }

  // For the blocks of 32 places from `from` on, up to maxBlocks of them and only those that
  // lie wholly before VectorEnd(size): sets masks[b] to the places of block b that pass (bit
  // i for text[from + 32 * b + i]) and returns how many blocks it looked at.
  std::size_t Masks(const char* text, std::size_t size, std::size_t from, std::uint32_t* masks,
                    std::size_t maxBlocks) const;

  // The end of the places the blocks can look at: the window reads two bytes past a block.
  static std::size_t VectorEnd(std::size_t size) {
    return size >= kBlockBytes + kWindowBytes - 1 ? size - (kWindowBytes - 1) : 0;
  }

  // For each byte of the window, a group bit per value of the low and of the high half of the
  // byte, as 16-byte tables.
  struct Tables {
    alignas(32) std::uint8_t low[kWindowBytes][16] = {};
    alignas(32) std::uint8_t high[kWindowBytes][16] = {};
    std::size_t width = 1;  // window bytes in use: the longest key's, up to three
  };

 private:
  Tables tables_;
  bool usable_ = false;
};

namespace filter_detail {
// Built for AVX2 (key_start_filter_avx2.cpp); must be called only on a processor with it.
std::size_t MasksAvx2(const KeyStartFilter::Tables& tables, const char* text, std::size_t from,
                      std::uint32_t* masks, std::size_t blocks);
}  // namespace filter_detail

}  // namespace vornel::replacement
