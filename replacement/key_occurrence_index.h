#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "replacement/rule.h"

namespace vornel::replacement {

namespace anchor_detail {

inline bool CanBeginCharacter(char unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) != 0x80;
}
inline bool CanBeginCharacter(char16_t unit) {
  return unit < 0xDC00 || unit > 0xDFFF;
}

// Longest first: a key takes the longest anchor it can hold. UTF-8 anchors of 3 and 6 bytes
// hold one and two Japanese characters exactly. Each length costs one probe at every unit of
// the text, hence only two.
template <typename Char>
inline constexpr std::size_t kAnchorBytes[] = {sizeof(Char) == 1 ? 6 : 4,
                                               sizeof(Char) == 1 ? 3 : 2};
inline constexpr std::size_t kAnchorLengths = 2;
// Places gathered before they are looked up together, and the shortest stretch scanned so
// (see KeyOccurrenceIndex::Scan).
inline constexpr std::size_t kGathered = 64;
inline constexpr std::size_t kGatheredStretch = 256;

// Bit i set when bytes[i] (of 16) is not a UTF-8 continuation byte.
inline std::uint32_t LeadByteMask(const unsigned char* bytes) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // A continuation byte is 10xxxxxx: as a signed byte, below -64 (0xC0).
  const __m128i continuation = _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(0xC0)));
  return ~static_cast<std::uint32_t>(_mm_movemask_epi8(continuation)) & 0xFFFFu;
#else
  std::uint32_t mask = 0;
  for (unsigned i = 0; i < 16; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) mask |= 1u << i;
  }
  return mask;
#endif
}

inline std::uint64_t LowBytes(std::uint64_t value, std::size_t count) {
  return count >= 8 ? value : value & ((std::uint64_t{1} << (8 * count)) - 1);
}

}  // namespace anchor_detail

// Finds where the keys (`from`) of a list of rules occur, all keys in one pass over a piece of
// text. Each distinct key has an anchor: a run of 3 or 6 bytes (UTF-16: 1 or 2 units) inside
// the key, starting on a unit that can begin a character, the one of the longest length that
// fits that is rarest among the keys. A pass looks up the runs of those lengths at every such
// unit in a small bitmap and checks the whole key only where an anchor is known (its table
// entry holds the key's first bytes, which turn most wrong keys away); keys too short for an
// anchor are reported as such.
// Rules that share a key share its anchor, and an occurrence is reported for the first of
// them at or after the rule asked for only: the cost of a place never grows with how often a
// dictionary repeats a key.
template <typename Char>
class KeyOccurrenceIndex {
 public:
  using View = std::basic_string_view<Char>;

  explicit KeyOccurrenceIndex(std::span<const Rule<Char>> rules);

  // False for a rule whose key has no anchor (empty, or too short): it must be looked for
  // everywhere.
  bool IsAnchored(std::size_t rule) const { return anchorOf_[rule] != kNoAnchor; }
  // Length in units of the longest key.
  std::size_t LongestKey() const { return longestKey_; }
  // True for a key longer than almost all the others. Looking for every key again around
  // each replacement costs the length of the longest key looked for; the few long keys are
  // left out of that (RescanReach) and must be looked for wherever the text changed.
  bool IsLong(std::size_t rule) const { return rules_[rule].from.size() > shortLimit_; }
  // The rules, ascending, whose keys are not empty and have no anchor, and those whose keys
  // are long: the first must be looked for everywhere, the second wherever the text changed.
  const std::vector<std::uint32_t>& UnanchoredRules() const { return unanchoredRules_; }
  const std::vector<std::uint32_t>& LongRules() const { return longRules_; }
  // How far before and after a changed stretch a key of a rule numbered firstRule or later
  // that is not long can begin or end: the length of the longest such key, less one.
  std::size_t RescanReach(std::size_t firstRule) const {
    return firstRule < reachFrom_.size() ? reachFrom_[firstRule] : 0;
  }

  // The distinct anchored keys, numbered from 0.
  std::size_t KeyCount() const { return keys_.size(); }
  View KeyUnits(std::size_t key) const { return keys_[key].units; }
  // The first rule numbered firstRule or later whose key is `key`, or npos.
  std::size_t FirstRuleWithKey(std::size_t key, std::size_t firstRule) const {
    const Key& entry = keys_[key];
    const std::uint32_t* rules = keyRules_.data() + entry.firstRule;
    const std::uint32_t* at = std::lower_bound(rules, rules + entry.ruleCount, firstRule);
    return at == rules + entry.ruleCount ? static_cast<std::size_t>(-1) : *at;
  }

  // Calls found(rule) for each occurrence, lying wholly inside `content`, of a key whose
  // anchor begins in content[begin, end), naming the first rule numbered firstRule or later
  // that has that key (none: not reported).
  template <typename Found>
  void Scan(View content, std::size_t begin, std::size_t end, std::size_t firstRule,
            Found&& found) const;

 private:
  static constexpr std::uint32_t kNoAnchor = 0xFFFFFFFF;

  struct Anchor {
    std::uint64_t value;
    std::uint32_t key;     // in keys_
    std::uint32_t offset;  // where the anchor starts in the key, in units
    std::uint8_t bytes;
  };
  struct Key {
    View units;
    std::uint32_t firstRule;  // range in keyRules_: the rules with this key, ascending
    std::uint32_t ruleCount;
  };
  // An anchor in the table, with what turns most keys that do not occur away without reading
  // anything else: a wrong key costs one look in one cache line.
  struct Entry {
    std::uint64_t tag = 0;       // the anchor's bytes, its length in the top byte; 0: empty
    std::uint64_t head = 0;      // the key's first bytes (up to 8)
    std::uint32_t key = 0;       // in keys_
    std::uint32_t offset = 0;    // where the anchor starts in the key, in units
    std::uint32_t units = 0;     // the key's length
    std::uint32_t lastRule = 0;  // the last rule with this key
  };

  // A place to look up in the table: where an anchor may begin, and the entry to start from.
  struct Look {
    std::size_t p;
    std::uint64_t tag;
    std::size_t e;
  };

  static std::uint64_t Tag(std::uint64_t value, std::size_t bytes) {
    return value | (static_cast<std::uint64_t>(bytes) << 56);
  }
  static std::uint64_t Hash(std::uint64_t value, std::size_t bytes) {
    std::uint64_t x = value ^ (static_cast<std::uint64_t>(bytes) << 59);
    x *= 0xff51afd7ed558ccdULL;
    return x ^ (x >> 31);
  }
  std::size_t FirstEntry(std::uint64_t hash) const {
    // The hash's top half scaled to the table's size, which need not be a power of two.
    return static_cast<std::size_t>(((hash >> 32) * entries_.size()) >> 32);
  }
  // The bitmap takes the top bits of a plain product, a different multiplier per length:
  // fewer steps than Hash, which matters as every unit of the text is probed.
  std::uint64_t BitmapBit(std::uint64_t value, std::size_t bytes) const {
    return (value * (0x9E3779B97F4A7C15ULL + 2 * bytes)) >> bitmapShift_;
  }
  bool BitmapHas(std::uint64_t value, std::size_t bytes) const {
    const std::uint64_t bit = BitmapBit(value, bytes);
    return ((bitmap_[bit / 64] >> (bit % 64)) & 1) != 0;
  }

  std::span<const Rule<Char>> rules_;
  std::vector<Key> keys_;  // the distinct anchored keys
  std::vector<std::uint32_t> keyRules_;
  std::vector<std::uint32_t> anchorOf_;
  // Open addressing, each anchor at the first free entry from FirstEntry(its hash) on; the
  // anchors of several keys may be equal.
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> bitmap_;
  unsigned bitmapShift_ = 0;
  bool usesLength_[9] = {};
  // The anchor lengths in use, longest first, with their masks; unused places repeat the
  // last length in use so that the common-case test can always probe them all.
  std::size_t lengths_[anchor_detail::kAnchorLengths] = {};
  std::uint64_t masks_[anchor_detail::kAnchorLengths] = {};
  std::size_t lengthCount_ = 0;
  std::size_t longestKey_ = 0;
  std::size_t shortLimit_ = 0;
  std::vector<std::size_t> reachFrom_;  // per rule, and one past the last: RescanReach
  std::vector<std::uint32_t> unanchoredRules_;
  std::vector<std::uint32_t> longRules_;
};

template <typename Char>
template <typename Found>
void KeyOccurrenceIndex<Char>::Scan(View content, std::size_t begin, std::size_t end,
                                    std::size_t firstRule, Found&& found) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
  const std::size_t totalBytes = content.size() * sizeof(Char);
  end = std::min(end, content.size());
  // The keys whose anchor is `tag` at p, from table entry e on.
  auto check = [&](std::size_t p, std::uint64_t tag, std::size_t e) {
    const std::size_t size = entries_.size();
    for (; entries_[e].tag != 0; e = e + 1 == size ? 0 : e + 1) {
      const Entry& entry = entries_[e];
      if (entry.tag != tag || entry.lastRule < firstRule || entry.offset > p) continue;
      const std::size_t start = p - entry.offset;
      if (start + entry.units > content.size()) continue;
      const std::size_t keyBytes = entry.units * sizeof(Char);
      const std::size_t startByte = start * sizeof(Char);
      // The key itself is read only when its first bytes are there.
      const auto keyData = [&] {
        return reinterpret_cast<const unsigned char*>(keys_[entry.key].units.data());
      };
      bool same;
      if (startByte + 8 <= totalBytes) {
        std::uint64_t head;
        std::memcpy(&head, bytes + startByte, 8);
        same =
            anchor_detail::LowBytes(head ^ entry.head, keyBytes) == 0 &&
            (keyBytes <= 8 || std::memcmp(bytes + startByte + 8, keyData() + 8, keyBytes - 8) == 0);
      } else {
        same = std::memcmp(bytes + startByte, keyData(), keyBytes) == 0;
      }
      if (!same) continue;
      const Key& key = keys_[entry.key];
      const std::uint32_t* rules = keyRules_.data() + key.firstRule;
      found(static_cast<std::size_t>(
          rules[0] >= firstRule ? rules[0]
                                : *std::lower_bound(rules, rules + key.ruleCount, firstRule)));
    }
  };
  // The full look-up, for the rare places where the bitmap says an anchor may begin.
  auto lookUp = [&](std::size_t p, std::uint64_t word, std::size_t left) {
    for (std::size_t l = 0; l < lengthCount_; ++l) {
      const std::size_t length = lengths_[l];
      if (length > left) continue;
      const std::uint64_t value = anchor_detail::LowBytes(word, length);
      if (!BitmapHas(value, length)) continue;
      check(p, Tag(value, length), FirstEntry(Hash(value, length)));
    }
  };
  // The places gathered by the pass below, looked up together: their table entries are all
  // asked for before the first is read, so that the cache misses overlap.
  auto lookUpGathered = [&](const std::size_t* places, std::size_t count) {
    Look looks[anchor_detail::kAnchorLengths * (anchor_detail::kGathered + 64)];
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t word;
      std::memcpy(&word, bytes + places[i], 8);
      for (std::size_t l = 0; l < lengthCount_; ++l) {
        const std::size_t length = lengths_[l];
        const std::uint64_t value = anchor_detail::LowBytes(word, length);
        if (!BitmapHas(value, length)) continue;
        const std::size_t e = FirstEntry(Hash(value, length));
        __builtin_prefetch(&entries_[e]);
        looks[n++] = Look{places[i], Tag(value, length), e};
      }
    }
    for (std::size_t i = 0; i < n; ++i) check(looks[i].p, looks[i].tag, looks[i].e);
  };
  // The common case in one branch: all lengths hashed from one load, the bitmap bits ORed.
  auto mayBegin = [this](std::uint64_t word) {
    std::uint64_t any = 0;
    for (std::size_t l = 0; l < anchor_detail::kAnchorLengths; ++l) {
      const std::uint64_t bit = BitmapBit(word & masks_[l], lengths_[l]);
      any |= bitmap_[bit / 64] >> (bit % 64);
    }
    return (any & 1) != 0;
  };

  std::size_t p = begin;
  const std::size_t wordEnd =
      std::min(end, totalBytes >= 8 ? (totalBytes - 8) / sizeof(Char) + 1 : std::size_t{0});
  if constexpr (sizeof(Char) == 1) {
    // A long stretch (a block's first pass): the bytes that can begin a character picked
    // out 64 at a time (the pattern of lead and continuation bytes in Japanese text defeats
    // branch prediction, and the loop over them, whose length varies, then ends once per 64
    // bytes), and the places the bitmap lets through gathered without a branch on the text.
    // Apart, so that a short stretch (a rescan around a replacement) pays nothing for its
    // buffers. Returns where it stopped.
    auto scanGathered = [&](std::size_t from) __attribute__((noinline)) {
      std::size_t places[anchor_detail::kGathered + 64];
      std::size_t count = 0;
      for (; from + 64 <= wordEnd; from += 64) {
        std::uint64_t leads = anchor_detail::LeadByteMask(bytes + from) |
                              std::uint64_t{anchor_detail::LeadByteMask(bytes + from + 16)} << 16 |
                              std::uint64_t{anchor_detail::LeadByteMask(bytes + from + 32)} << 32 |
                              std::uint64_t{anchor_detail::LeadByteMask(bytes + from + 48)} << 48;
        while (leads != 0) {
          const std::size_t q = from + static_cast<std::size_t>(__builtin_ctzll(leads));
          leads &= leads - 1;
          std::uint64_t word;
          std::memcpy(&word, bytes + q, 8);
          places[count] = q;
          count += mayBegin(word) ? 1 : 0;
        }
        if (count >= anchor_detail::kGathered) {
          lookUpGathered(places, count);
          count = 0;
        }
      }
      lookUpGathered(places, count);
      return from;
    };
    if (p + anchor_detail::kGatheredStretch <= wordEnd) p = scanGathered(p);
    // Sixteen bytes at a time, each place the bitmap lets through looked up at once.
    for (; p + 16 <= wordEnd; p += 16) {
      std::uint32_t leads = anchor_detail::LeadByteMask(bytes + p);
      while (leads != 0) {
        const std::size_t q = p + static_cast<std::size_t>(__builtin_ctz(leads));
        leads &= leads - 1;
        std::uint64_t word;
        std::memcpy(&word, bytes + q, 8);
        if (mayBegin(word)) lookUp(q, word, 8);
      }
    }
  }
  for (; p < wordEnd; ++p) {
    if (!anchor_detail::CanBeginCharacter(content[p])) continue;
    std::uint64_t word;
    std::memcpy(&word, bytes + p * sizeof(Char), 8);
    if (mayBegin(word)) lookUp(p, word, 8);
  }
  for (; p < end; ++p) {
    if (!anchor_detail::CanBeginCharacter(content[p])) continue;
    const std::size_t left = totalBytes - p * sizeof(Char);
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + p * sizeof(Char), left);
    lookUp(p, word, left);
  }
}

extern template class KeyOccurrenceIndex<char>;
extern template class KeyOccurrenceIndex<char16_t>;

}  // namespace vornel::replacement
