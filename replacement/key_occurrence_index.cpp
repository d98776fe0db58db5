#include "replacement/key_occurrence_index.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace vornel::replacement {

template <typename Char>
KeyOccurrenceIndex<Char>::KeyOccurrenceIndex(std::span<const Rule<Char>> rules)
    : rules_(rules), anchorOf_(rules.size(), kNoAnchor) {
  using anchor_detail::kAnchorBytes;
  // Rules with one key share one entry; its rules are gathered in order. The keys' numbers
  // are found by the key in a table of open addressing (a table of nodes would allocate one
  // per key, which for a large dictionary costs more than the rest of this).
  std::vector<std::uint32_t> keyNumber(std::bit_ceil(std::max<std::size_t>(2 * rules.size(), 16)),
                                       kNoAnchor);
  const std::size_t keyNumberMask = keyNumber.size() - 1;
  const std::hash<View> hashKey;
  std::vector<std::uint32_t> keyOfRule(rules.size(), kNoAnchor);
  std::vector<std::uint32_t> rulesPerKey;
  std::vector<Anchor> anchors;
  rulesPerKey.reserve(rules.size());
  anchors.reserve(rules.size());
  keys_.reserve(rules.size());
  // How often each run of an anchor's length occurs among all the keys, counted by a part of
  // its hash (runs that share it are counted together): a run common in the keys is likely
  // common in the text too, and an anchor on it would be looked up in vain at many places.
  // Each key is anchored on its rarest run; of equally rare ones the last, nearest its end.
  // A sample of the keys does: the common runs are common in any large enough part of them.
  constexpr unsigned kCountBits = 14;
  constexpr std::size_t kSampledKeys = 2048;
  std::vector<std::uint16_t> runCounts(std::size_t{1} << kCountBits, 0);
  auto countOf = [&runCounts](std::uint64_t value, std::size_t length) -> std::uint16_t& {
    return runCounts[Hash(value, length) >> (64 - kCountBits)];
  };
  auto runAt = [](View key, std::size_t start, std::size_t length) {
    std::uint64_t value = 0;
    std::memcpy(&value, key.data() + start, length);
    return value;
  };
  const std::size_t sampleStep = rules.size() / kSampledKeys + 1;
  for (std::size_t r = 0; r < rules.size(); r += sampleStep) {
    const View key = rules[r].from;
    const std::size_t keyBytes = key.size() * sizeof(Char);
    for (std::size_t start = 0; start < key.size(); ++start) {
      if (!anchor_detail::CanBeginCharacter(key[start])) continue;
      for (std::size_t length : kAnchorBytes<Char>) {
        if (start * sizeof(Char) + length > keyBytes) continue;
        std::uint16_t& count = countOf(runAt(key, start, length), length);
        if (count != 0xFFFF) ++count;
      }
    }
  }
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const View key = rules[r].from;
    longestKey_ = std::max(longestKey_, key.size());
    const std::size_t keyBytes = key.size() * sizeof(Char);
    std::size_t slot = hashKey(key) & keyNumberMask;
    while (keyNumber[slot] != kNoAnchor && keys_[keyNumber[slot]].units != key) {
      slot = (slot + 1) & keyNumberMask;
    }
    if (const std::uint32_t known = keyNumber[slot]; known != kNoAnchor) {
      keyOfRule[r] = known;
      anchorOf_[r] = anchorOf_[keyRules_[known]];
      ++rulesPerKey[known];
      continue;
    }
    for (std::size_t length : kAnchorBytes<Char>) {
      if (length > keyBytes) continue;
      std::size_t start = kNoAnchor;
      std::uint16_t fewest = 0xFFFF;
      for (std::size_t at = (keyBytes - length) / sizeof(Char) + 1; at-- > 0;) {
        if (!anchor_detail::CanBeginCharacter(key[at])) continue;
        const std::uint16_t count = countOf(runAt(key, at, length), length);
        if (start == kNoAnchor || count < fewest) {
          start = at;
          fewest = count;
        }
      }
      if (start == kNoAnchor) continue;
      const std::uint64_t value = runAt(key, start, length);
      const auto number = static_cast<std::uint32_t>(keys_.size());
      keys_.push_back({key, 0, 0});
      keyNumber[slot] = number;
      keyRules_.push_back(static_cast<std::uint32_t>(r));  // the first rule, for now
      rulesPerKey.push_back(1);
      keyOfRule[r] = number;
      anchors.push_back(
          {value, number, static_cast<std::uint32_t>(start), static_cast<std::uint8_t>(length)});
      anchorOf_[r] = static_cast<std::uint32_t>(start);
      usesLength_[length] = true;
      break;
    }
  }
  std::uint32_t next = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    keys_[k].firstRule = next;
    next += rulesPerKey[k];
  }
  keyRules_.assign(next, 0);
  for (std::size_t r = 0; r < rules.size(); ++r) {
    if (keyOfRule[r] == kNoAnchor) continue;
    Key& key = keys_[keyOfRule[r]];
    keyRules_[key.firstRule + key.ruleCount++] = static_cast<std::uint32_t>(r);
  }

  // Long keys: four times longer than all but the longest twentieth of the keys, and longer
  // than kMinimumShortLimit units. They are few, so looking for them wherever the text changed
  // costs less than widening every rescan by their length.
  constexpr std::size_t kMinimumShortLimit = 16;
  shortLimit_ = kMinimumShortLimit;
  if (!rules.empty()) {
    std::vector<std::size_t> lengths;
    lengths.reserve(rules.size());
    for (const Rule<Char>& rule : rules) lengths.push_back(rule.from.size());
    const auto typical = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() * 19 / 20);
    std::nth_element(lengths.begin(), typical, lengths.end());
    shortLimit_ = std::max(shortLimit_, 4 * *typical);
  }
  for (std::size_t r = 0; r < rules.size(); ++r) {
    if (rules[r].from.empty()) continue;
    if (!IsAnchored(r)) unanchoredRules_.push_back(static_cast<std::uint32_t>(r));
    if (IsLong(r)) longRules_.push_back(static_cast<std::uint32_t>(r));
  }
  reachFrom_.assign(rules.size() + 1, 0);
  for (std::size_t r = rules.size(); r-- > 0;) {
    const std::size_t length = rules[r].from.size();
    const std::size_t reach = length > 0 && length <= shortLimit_ ? length - 1 : 0;
    reachFrom_[r] = std::max(reachFrom_[r + 1], reach);
  }

  for (std::size_t length : kAnchorBytes<Char>) {
    if (usesLength_[length]) lengths_[lengthCount_++] = length;
  }
  for (std::size_t l = 0; l < anchor_detail::kAnchorLengths; ++l) {
    if (l >= lengthCount_) lengths_[l] = lengthCount_ > 0 ? lengths_[lengthCount_ - 1] : 8;
    masks_[l] = anchor_detail::LowBytes(~std::uint64_t{0}, lengths_[l]);
  }
  // Every unit of the text probes the bitmap, so it is kept small enough for the first-level
  // cache (16 KiB); a false hit only costs a look in the table. From a few thousand anchors on
  // a tenth of that size is ones, and a false hit (a branch mispredicted, a look in a table
  // larger than the cache) costs more than a bitmap in the second-level cache (128 KiB): with
  // 5000 keys on Japanese text the larger bitmap halves the places looked up.
  constexpr std::size_t kFirstLevelBits = std::size_t{1} << 17;
  constexpr std::size_t kSecondLevelBits = std::size_t{1} << 20;
  const std::size_t largestBits =
      anchors.size() * 64 > kFirstLevelBits ? kSecondLevelBits : kFirstLevelBits;
  const std::size_t bitmapBits =
      std::bit_ceil(std::clamp<std::size_t>(anchors.size() * 256, 4096, largestBits));
  bitmapShift_ = static_cast<unsigned>(64 - std::countr_zero(bitmapBits));
  bitmap_.assign(bitmapBits / 64, 0);
  // Half full: a look that finds nothing (a false hit of the bitmap) stops within a line or two.
  entries_.assign(std::max<std::size_t>(anchors.size() * 2, 16), Entry{});
  for (const Anchor& anchor : anchors) {
    const std::uint64_t bit = BitmapBit(anchor.value, anchor.bytes);
    bitmap_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    std::size_t e = FirstEntry(Hash(anchor.value, anchor.bytes));
    while (entries_[e].tag != 0) e = e + 1 == entries_.size() ? 0 : e + 1;
    const Key& key = keys_[anchor.key];
    const std::size_t keyBytes = key.units.size() * sizeof(Char);
    Entry& entry = entries_[e];
    entry.tag = Tag(anchor.value, anchor.bytes);
    std::memcpy(&entry.head, key.units.data(), std::min<std::size_t>(keyBytes, 8));
    entry.key = anchor.key;
    entry.offset = anchor.offset;
    entry.units = static_cast<std::uint32_t>(key.units.size());
    entry.lastRule = keyRules_[key.firstRule + key.ruleCount - 1];
  }
}

template class KeyOccurrenceIndex<char>;
template class KeyOccurrenceIndex<char16_t>;

}  // namespace vornel::replacement
