#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/key_start_filter.h"
#include "replacement/result_writer.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Applies a run of rules that cannot see one another's output (see RuleSegment::onePass) in
// one left-to-right pass: at each place the key of the earliest rule that occurs there is
// replaced by its value and the pass goes on after it; elsewhere the text is copied. Keys are
// found through a table of their first character (or a hash of their first few units), looked
// at only where a key's first unit stands; in UTF-8, a run of a few keys first lets a vector
// filter (KeyStartFilter) pass over the stretches where none can begin.
// Example: "ねこ" with (ね, ネ), (こ, コ) gives "ネコ" in one pass.
template <typename Char>
class OnePassReplacer {
 public:
  using String = std::basic_string<Char>;
  using View = std::basic_string_view<Char>;

  explicit OnePassReplacer(std::span<const Rule<Char>> rules);

  // Replaces text by the result. When counts is given, counts[i] grows by the number of
  // occurrences rule i of the run replaced (the same number the rule replaces on its own,
  // since the rules of a run cannot see one another's output).
  void Apply(String& text, std::size_t* counts = nullptr) const;

  // Writes the result of the units of source into result (replacing what it held) and returns
  // true, or returns false and leaves result untouched when no key occurs in source. The
  // result's buffer holds at least reserveUnits, so that a caller can append to it.
  bool ApplyTo(View source, String& result, std::size_t* counts = nullptr,
               std::size_t reserveUnits = 0) const;

  // True when no value is longer than its key, so that the result is never longer than the
  // text at any point of the pass and can be written over the text itself.
  bool ValuesNeverLonger() const { return valuesNeverLonger_; }

  // Apply for the units [data, data + size) in place, which ValuesNeverLonger must allow:
  // returns the result's length; the units after it are left over.
  std::size_t ApplyInPlace(Char* data, std::size_t size, std::size_t* counts = nullptr) const;

 private:
  // Units of a key looked up at once: four bytes, or two UTF-16 units.
  static constexpr std::size_t kProbeUnits = sizeof(Char) == 1 ? 4 : 2;

  struct Slot {
    std::uint64_t value = 0;
    std::uint32_t first = 0;  // range in keysBySlot_
    std::uint32_t count = 0;  // 0: empty slot
    std::uint8_t units = 0;
  };

  static constexpr std::size_t kNoRule = static_cast<std::size_t>(-1);
  // Runs of more keys than this look at every character: the filter's eight groups would
  // pass most places of a text they are common in.
  static constexpr std::size_t kMaximumFilteredKeys = 1024;

  // Filter blocks looked at in one call: 8 KiB of text.
  static constexpr std::size_t kFilterBatchBlocks = 256;

  static std::uint64_t Pack(const Char* units, std::size_t count);
  static std::uint64_t Hash(std::uint64_t value, std::size_t units) {
    std::uint64_t x = value ^ (static_cast<std::uint64_t>(units) << 59);
    x *= 0xff51afd7ed558ccdULL;
    return x ^ (x >> 31);
  }
  bool MayStart(Char unit) const {
    const auto index = static_cast<std::size_t>(static_cast<std::make_unsigned_t<Char>>(unit));
    return ((starts_[index / 64] >> (index % 64)) & 1) != 0;
  }
  // The rule whose key occurs at text[at] (the earliest, when several do), or kNoRule.
  std::size_t MatchAt(View text, std::size_t at) const;
  // MatchAt through the character table first.
  [[gnu::always_inline]] std::size_t RuleAt(const Char* units, std::size_t size,
                                            std::size_t at) const;
  // The units ApplyTo's result is likely to need, judged on a sample.
  std::size_t ExpectedResultUnits(View source) const;
  // Calls onMatch(place, rule) for each key the pass replaces, left to right.
  template <typename OnMatch>
  [[gnu::always_inline]] void ForEachMatch(View text, OnMatch&& onMatch) const;
  // The first rule whose key occurs at or after `position`, which is moved to where it occurs
  // (to the text's end when none does); kNoRule when none does. Looks at every character.
  std::size_t FindNextByCharacter(View text, std::size_t& position) const;
  void BuildCharacterTable();

  // byCharacter_ entries: no key starts with the character; or many keys do, which the probe
  // decides; or a few keys do, listed at kListed's bits' place in keyLists_; anything else is
  // rule + 1 for the one key that is exactly the character.
  static constexpr std::uint32_t kNoKey = 0;
  static constexpr std::uint32_t kProbe = 0xFFFFFFFF;
  static constexpr std::uint32_t kListed = 0x80000000;
  static constexpr std::size_t kMaximumListedKeys = 8;
  static constexpr std::uint32_t kListGroup = 4;
  // The first listed rule whose key is at units (left units to the end), or kNoRule.
  [[gnu::always_inline]] std::size_t ListedRuleAt(std::uint32_t list, const Char* units,
                                                  std::size_t left) const;

  std::span<const Rule<Char>> rules_;
  std::vector<std::uint64_t> starts_;  // bit per unit value that begins a key
  std::vector<Slot> slots_;
  std::uint64_t slotMask_ = 0;
  std::vector<std::uint32_t> keysBySlot_;
  std::size_t probeLengths_[kProbeUnits] = {};  // the prefix lengths in use, shortest first
  std::size_t probeLengthCount_ = 0;
  bool valuesNeverLonger_ = true;
  std::vector<bool> shadowed_;              // per rule: no key, or the key of an earlier rule
  bool keysShareStarts_ = false;            // a key is another's start, or two rules share a key
  std::unique_ptr<KeyStartFilter> filter_;  // UTF-8 runs of a few keys, with AVX2
  // By character below U+10000 (a UTF-8 code point, or a UTF-16 unit), for the characters
  // whose bit is set in startsKey_: which key starts with it. Empty when a key is not UTF-8,
  // and the probe alone finds keys.
  // The ASCII characters first, then those from characterBase_ on.
  std::vector<std::uint32_t> byCharacter_;
  std::uint32_t characterBase_ = 0;
  static constexpr std::uint32_t kAsciiEntries = 128;
  std::size_t EntryIndex(std::uint32_t code) const {
    return code < kAsciiEntries ? code : code - characterBase_ + kAsciiEntries;
  }
  std::vector<std::uint64_t> startsKey_;  // a bit per character of byCharacter_ not kNoKey
  // What each rule does, with its value in valuePool_, where kWideUnits follow every value.
  struct Replacement {
    std::uint32_t valueAt = 0;
    std::uint32_t valueUnits = 0;
    std::uint32_t keyUnits = 0;
  };
  static constexpr std::size_t kWideUnits = kWideCopyBytes / sizeof(Char);
  std::vector<Replacement> replacements_;
  std::vector<Char> valuePool_;

  // Lists of keys that start with one character, each in rule order.
  struct alignas(16) ListedKey {
    alignas(16) std::uint8_t head[16] = {};  // the key's first bytes
    std::uint32_t mask = 0;                  // a bit for each byte of head that is the key's
    std::uint32_t rule = 0;
    std::uint32_t units = 0;
  };
  struct KeyList {
    std::uint32_t first = 0;  // in listedKeys_
    std::uint32_t count = 0;
    bool allShort = true;  // every key within its head
  };
  std::vector<KeyList> keyLists_;
  std::vector<ListedKey> listedKeys_;
};

extern template class OnePassReplacer<char>;
extern template class OnePassReplacer<char16_t>;

}  // namespace vornel::replacement
