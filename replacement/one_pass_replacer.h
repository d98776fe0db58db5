#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/rule.h"

namespace vornel::replacement {

// Applies a run of rules that cannot see one another's output (see RuleSegment::onePass) in
// one left-to-right pass: at each place the one key that occurs there is replaced by its value
// and the pass goes on after it; elsewhere the text is copied. Keys are found through a table
// of their first few units, probed only where a key's first unit stands.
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
  // The rule whose key occurs at text[at], or npos.
  std::size_t MatchAt(View text, std::size_t at) const;
  // The first rule whose key occurs at or after `at`, which is moved to where it occurs (to
  // the text's end when none does); npos when none does.
  std::size_t FindNext(View text, std::size_t& position) const;
  void BuildCharacterTable();

  // byCharacter_ entries: no key starts with the character; or several keys do, or a longer
  // one, which the probe decides; anything else is rule + 1 for the one key that is exactly
  // the character.
  static constexpr std::uint32_t kNoKey = 0;
  static constexpr std::uint32_t kProbe = 0xFFFFFFFF;

  std::span<const Rule<Char>> rules_;
  std::vector<std::uint64_t> starts_;  // bit per unit value that begins a key
  std::vector<Slot> slots_;
  std::uint64_t slotMask_ = 0;
  std::vector<std::uint32_t> keysBySlot_;
  std::size_t probeLengths_[kProbeUnits] = {};  // the prefix lengths in use, shortest first
  std::size_t probeLengthCount_ = 0;
  bool valuesNeverLonger_ = true;
  // By character below U+10000 (a UTF-8 code point, or a UTF-16 unit): which key starts
  // with it. Empty when a key is not UTF-8, and the probe alone finds keys.
  std::vector<std::uint32_t> byCharacter_;
  std::vector<std::uint64_t> startsKey_;  // a bit per character of byCharacter_ not kNoKey
};

extern template class OnePassReplacer<char>;
extern template class OnePassReplacer<char16_t>;

}  // namespace vornel::replacement
