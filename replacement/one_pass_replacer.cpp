#include "replacement/one_pass_replacer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "replacement/result_writer.h"

namespace vornel::replacement {

template <typename Char>
std::uint64_t OnePassReplacer<Char>::Pack(const Char* units, std::size_t count) {
  std::uint64_t value = 0;
  std::memcpy(&value, units, count * sizeof(Char));
  return value;
}

template <typename Char>
OnePassReplacer<Char>::OnePassReplacer(std::span<const Rule<Char>> rules)
    : rules_(rules), starts_((std::size_t{1} << (8 * sizeof(Char))) / 64, 0) {
  struct Entry {
    std::uint64_t value;
    std::uint32_t rule;
    std::uint8_t units;
  };
  // A key listed again is never replaced by its later rule: the earlier one takes it at every
  // place (and no rule of a run writes it anew). Only the first of each key is looked for.
  shadowed_.assign(rules.size(), false);
  std::unordered_set<View> seen;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    shadowed_[r] = rules[r].from.empty() || !seen.insert(rules[r].from).second;
  }
  std::vector<Entry> entries;
  bool usesLength[kProbeUnits + 1] = {};
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const View key = rules[r].from;
    if (shadowed_[r]) continue;
    if (rules[r].to.size() > key.size()) valuesNeverLonger_ = false;
    const std::size_t units = std::min(key.size(), kProbeUnits);
    entries.push_back(
        {Pack(key.data(), units), static_cast<std::uint32_t>(r), static_cast<std::uint8_t>(units)});
    usesLength[units] = true;
    const auto first = static_cast<std::size_t>(static_cast<std::make_unsigned_t<Char>>(key[0]));
    starts_[first / 64] |= std::uint64_t{1} << (first % 64);
  }
  for (std::size_t units = 1; units <= kProbeUnits; ++units) {
    if (usesLength[units]) probeLengths_[probeLengthCount_++] = units;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.units != b.units) return a.units < b.units;
    if (a.value != b.value) return a.value < b.value;
    return a.rule < b.rule;
  });
  const std::size_t slotCount = std::bit_ceil(std::max<std::size_t>(entries.size() * 2, 16));
  slots_.assign(slotCount, Slot{});
  slotMask_ = slotCount - 1;
  keysBySlot_.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j < entries.size() && entries[j].units == entries[i].units &&
           entries[j].value == entries[i].value) {
      keysBySlot_.push_back(entries[j].rule);
      ++j;
    }
    std::uint64_t s = Hash(entries[i].value, entries[i].units) & slotMask_;
    while (slots_[s].count != 0) s = (s + 1) & slotMask_;
    slots_[s] = Slot{entries[i].value, static_cast<std::uint32_t>(i),
                     static_cast<std::uint32_t>(j - i), entries[i].units};
    i = j;
  }
  // Keys sorted: a key that is the start of another is the start of the one after it.
  std::vector<View> keys;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    if (!shadowed_[r]) keys.push_back(rules[r].from);
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].starts_with(keys[i - 1])) keysShareStarts_ = true;
  }
  BuildCharacterTable();
  // The values side by side, each followed by room for a wide copy to read past its end.
  replacements_.reserve(rules.size());
  for (const Rule<Char>& rule : rules) {
    replacements_.push_back({static_cast<std::uint32_t>(valuePool_.size()),
                             static_cast<std::uint32_t>(rule.to.size()),
                             static_cast<std::uint32_t>(rule.from.size())});
    valuePool_.insert(valuePool_.end(), rule.to.begin(), rule.to.end());
    valuePool_.resize(valuePool_.size() + kWideUnits);
  }
  if constexpr (sizeof(Char) == 1) {
    if (keys.size() <= kMaximumFilteredKeys) {
      auto filter = std::make_unique<KeyStartFilter>(keys);
      if (filter->Usable()) filter_ = std::move(filter);
    }
  }
}

namespace {

// The UTF-8 character at text[at] as a code point below U+10000 with its length, or length
// 0 when the bytes there are not such a character (an ASCII byte, a stray byte, a character
// of four bytes, a malformed sequence).
struct LeadingCharacter {
  std::uint32_t code = 0;
  std::size_t length = 0;
};

inline LeadingCharacter CharacterAt(const char* text, std::size_t left) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  if (lead >= 0xE0 && lead < 0xF0 && left >= 3 && (byte(1) & 0xC0) == 0x80 &&
      (byte(2) & 0xC0) == 0x80) {
    const std::uint32_t code = (lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) return {code, 3};
    return {};
  }
  if (lead >= 0xC2 && lead < 0xE0 && left >= 2 && (byte(1) & 0xC0) == 0x80) {
    return {(lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu), 2};
  }
  return {};
}

inline LeadingCharacter CharacterAt(const char16_t* text, std::size_t) {
  return {text[0], 1};
}

bool IsFourByteCharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (text.size() - at < 4 || byte(0) < 0xF0 || byte(0) > 0xF4) return false;
  for (std::size_t i = 1; i < 4; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return false;
  }
  const std::uint32_t code = (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12;
  return code >= 0x10000 && code <= 0x10FFFF;
}

}  // namespace

template <typename Char>
void OnePassReplacer<Char>::BuildCharacterTable() {
  // In UTF-8 the table skips whole characters, which is only sound when no key can start
  // inside one: every key must be UTF-8 itself.
  if constexpr (sizeof(Char) == 1) {
    for (const Rule<Char>& rule : rules_) {
      for (std::size_t at = 0; at < rule.from.size();) {
        const LeadingCharacter character =
            CharacterAt(rule.from.data() + at, rule.from.size() - at);
        if (character.length != 0) {
          at += character.length;
        } else if (IsFourByteCharacterAt(rule.from, at)) {
          at += 4;  // the table sends these to the probe
        } else {
          return;
        }
      }
    }
  }
  // The table spans only the characters from the first that starts a key to the last.
  std::uint32_t lowest = 0xFFFF;
  std::uint32_t highest = 0;
  for (std::size_t r = 0; r < rules_.size(); ++r) {
    if (shadowed_[r]) continue;
    const LeadingCharacter first = CharacterAt(rules_[r].from.data(), rules_[r].from.size());
    if (first.length == 0 || first.code < kAsciiEntries) continue;
    lowest = std::min(lowest, first.code);
    highest = std::max(highest, first.code);
  }
  characterBase_ = lowest <= highest ? lowest : kAsciiEntries;
  byCharacter_.assign(kAsciiEntries + (lowest <= highest ? highest - lowest + 1 : 0), kNoKey);
  startsKey_.assign((std::size_t{1} << 16) / 64, 0);
  for (std::size_t r = 0; r < rules_.size(); ++r) {
    const View key = rules_[r].from;
    if (shadowed_[r]) continue;
    const LeadingCharacter first = CharacterAt(key.data(), key.size());
    if (first.length == 0) continue;  // four bytes: the lead byte goes to the probe
    startsKey_[first.code / 64] |= std::uint64_t{1} << (first.code % 64);
    std::uint32_t& entry = byCharacter_[EntryIndex(first.code)];
    entry =
        entry == kNoKey && key.size() == first.length ? static_cast<std::uint32_t>(r + 1) : kProbe;
  }
  // A character that starts a few keys of several characters names them, in rule order, so
  // that they are compared where it stands instead of through the probe's hashes.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> startingWith;
  for (std::size_t r = 0; r < rules_.size(); ++r) {
    const View key = rules_[r].from;
    if (shadowed_[r]) continue;
    const LeadingCharacter first = CharacterAt(key.data(), key.size());
    if (first.length == 0 || byCharacter_[EntryIndex(first.code)] != kProbe) continue;
    startingWith[first.code].push_back(static_cast<std::uint32_t>(r));
  }
  for (const auto& [code, listed] : startingWith) {
    if (listed.size() > kMaximumListedKeys || keyLists_.size() >= kListed) continue;
    byCharacter_[EntryIndex(code)] = kListed | static_cast<std::uint32_t>(keyLists_.size());
    KeyList list{static_cast<std::uint32_t>(listedKeys_.size()),
                 static_cast<std::uint32_t>(listed.size()), true};
    for (const std::uint32_t rule : listed) {
      const View key = rules_[rule].from;
      ListedKey entry;
      entry.rule = rule;
      entry.units = static_cast<std::uint32_t>(key.size());
      const std::size_t bytes = key.size() * sizeof(Char);
      if (bytes > sizeof(entry.head)) list.allShort = false;
      std::memcpy(entry.head, key.data(), std::min(bytes, sizeof(entry.head)));
      entry.mask = bytes >= 16 ? 0xFFFFu : (1u << bytes) - 1;
      listedKeys_.push_back(entry);
    }
    // Filled up to a group of four with entries that never match (no 16-byte comparison sets
    // bit 16), so that the groups are compared without a branch on the count.
    while ((listedKeys_.size() - list.first) % kListGroup != 0) {
      ListedKey never;
      never.mask = 1u << 16;
      listedKeys_.push_back(never);
    }
    keyLists_.push_back(list);
  }
}

namespace {

// Whether count units at a and b are the same, for the short keys of a list: two words that
// overlap instead of a call.
template <typename Char>
inline bool SameUnits(const Char* a, const Char* b, std::size_t count) {
  const std::size_t bytes = count * sizeof(Char);
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  const auto sameWords = [&]<typename Word>(Word) {
    Word headX;
    Word headY;
    Word tailX;
    Word tailY;
    std::memcpy(&headX, x, sizeof(Word));
    std::memcpy(&headY, y, sizeof(Word));
    std::memcpy(&tailX, x + bytes - sizeof(Word), sizeof(Word));
    std::memcpy(&tailY, y + bytes - sizeof(Word), sizeof(Word));
    return ((headX ^ headY) | (tailX ^ tailY)) == 0;
  };
  if (bytes > 16) return std::memcmp(x, y, bytes) == 0;
  if (bytes >= 8) return sameWords(std::uint64_t{});
  if (bytes >= 4) return sameWords(std::uint32_t{});
  for (std::size_t i = 0; i < bytes; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace

template <typename Char>
[[gnu::always_inline]] inline std::size_t OnePassReplacer<Char>::ListedRuleAt(
    std::uint32_t listIndex, const Char* units, std::size_t left) const {
  const KeyList list = keyLists_[listIndex];
  const ListedKey* const keys = listedKeys_.data() + list.first;
#if defined(__SSE2__)
  if (list.allShort && left * sizeof(Char) >= 16) {
    // Every key against the 16 bytes here at once, the earliest rule's match then taken
    // without a branch per key, whose outcome the text decides.
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    std::uint32_t matches = 0;
    for (std::uint32_t group = 0; group < list.count; group += kListGroup) {
      for (std::uint32_t i = group; i < group + kListGroup; ++i) {
        const __m128i head = _mm_load_si128(reinterpret_cast<const __m128i*>(keys[i].head));
        const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, head)));
        matches |= static_cast<std::uint32_t>((same & keys[i].mask) == keys[i].mask) << i;
      }
    }
    return matches == 0 ? kNoRule : keys[std::countr_zero(matches)].rule;
  }
#endif
  for (std::uint32_t i = 0; i < list.count; ++i) {
    const View key = rules_[keys[i].rule].from;
    if (key.size() <= left && SameUnits(units, key.data(), key.size())) return keys[i].rule;
  }
  return kNoRule;
}

template <typename Char>
template <typename OnMatch>
inline void OnePassReplacer<Char>::ForEachMatch(View text, OnMatch&& onMatch) const {
  const std::size_t size = text.size();
  std::size_t at = 0;  // the first place no match has passed over
  if constexpr (sizeof(Char) == 1) {
    if (filter_ != nullptr) {
      // Blocks of 32 places, a batch at a time, with a bit for each place the filter passes;
      // places inside a match just replaced are dropped from them.
      constexpr std::size_t kBlock = KeyStartFilter::kBlockBytes;
      const char* const units = text.data();
      const std::size_t vectorEnd = KeyStartFilter::VectorEnd(size);
      std::uint32_t masks[kFilterBatchBlocks];
      std::size_t blockAt = 0;
      while (blockAt + kBlock <= vectorEnd) {
        const std::size_t blocks = filter_->Masks(units, size, blockAt, masks, kFilterBatchBlocks);
        for (std::size_t b = 0; b < blocks; ++b) {
          std::uint32_t mask = masks[b];
          if (mask == 0) continue;
          const std::size_t base = blockAt + b * kBlock;
          if (at > base) {
            if (at - base >= kBlock) continue;
            mask &= ~std::uint32_t{0} << (at - base);
          }
          while (mask != 0) {
            const std::size_t place = base + static_cast<std::size_t>(std::countr_zero(mask));
            const std::size_t rule = RuleAt(units, size, place);
            if (rule == kNoRule) {
              mask &= mask - 1;
              continue;
            }
            onMatch(place, rule);
            at = place + rules_[rule].from.size();
            if (at - base >= kBlock) break;
            mask &= ~std::uint32_t{0} << (at - base);
          }
        }
        blockAt += blocks * kBlock;
      }
      // The last few places, too close to the end for a block.
      at = std::max(at, blockAt);
    }
  }
  // A place of its own for the search to move, so that `at` above never has its address
  // taken and stays in a register.
  std::size_t next = at;
  for (;;) {
    const std::size_t rule = FindNextByCharacter(text, next);
    if (rule == kNoRule) return;
    onMatch(next, rule);
    next += rules_[rule].from.size();
  }
}

template <typename Char>
std::size_t OnePassReplacer<Char>::FindNextByCharacter(View text, std::size_t& position) const {
  const std::size_t size = text.size();
  // The place and the table in locals, which the compiler keeps in registers: through the
  // reference and the member they would be stored and loaded again at every character.
  std::size_t at = position;
  std::size_t rule = kNoRule;
  if (byCharacter_.empty()) {
    for (; at < size; ++at) {
      if (MayStart(text[at]) && (rule = MatchAt(text, at)) != kNoRule) break;
    }
    position = at;
    return rule;
  }
  const std::uint32_t* const table = byCharacter_.data();
  const std::uint64_t* const keyCharacters = startsKey_.data();
  const Char* const units = text.data();
  while (at < size) {
    const LeadingCharacter character = CharacterAt(units + at, size - at);
    if (character.length == 0) {
      // Not a character the table holds: the probe decides, one unit at a time.
      if (MayStart(units[at]) && (rule = MatchAt(text, at)) != kNoRule) break;
      ++at;
      continue;
    }
    // Most characters start no key: a bit says so from the first-level cache, where the
    // table's own entries, a quarter megabyte, would come from further away.
    if (((keyCharacters[character.code / 64] >> (character.code % 64)) & 1) == 0) {
      at += character.length;
      continue;
    }
    const std::uint32_t entry = table[EntryIndex(character.code)];
    if (entry == kNoKey) {
      at += character.length;
    } else if (entry < kListed) {
      rule = entry - 1;
      break;
    } else {
      rule = entry == kProbe ? MatchAt(text, at)
                             : ListedRuleAt(entry & ~kListed, units + at, size - at);
      if (rule != kNoRule) break;
      at += character.length;
    }
  }
  position = at;
  return rule;
}

template <typename Char>
inline std::size_t OnePassReplacer<Char>::RuleAt(const Char* units, std::size_t size,
                                                 std::size_t at) const {
  const View text(units, size);
  if (byCharacter_.empty()) return MayStart(units[at]) ? MatchAt(text, at) : kNoRule;
  const LeadingCharacter character = CharacterAt(units + at, size - at);
  if (character.length == 0) return MayStart(units[at]) ? MatchAt(text, at) : kNoRule;
  if (((startsKey_[character.code / 64] >> (character.code % 64)) & 1) == 0) return kNoRule;
  const std::uint32_t entry = byCharacter_[EntryIndex(character.code)];
  if (entry == kNoKey) return kNoRule;
  if (entry < kListed) return entry - 1;
  if (entry == kProbe) return MatchAt(text, at);
  return ListedRuleAt(entry & ~kListed, units + at, size - at);
}

template <typename Char>
std::size_t OnePassReplacer<Char>::MatchAt(View text, std::size_t at) const {
  const std::size_t left = text.size() - at;
  // Keys that begin alike (one the start of another, or the same key twice) may occur at one
  // place; the earliest rule's is the one the rules applied in order would replace.
  std::size_t found = kNoRule;
  for (std::size_t l = 0; l < probeLengthCount_; ++l) {
    const std::size_t units = probeLengths_[l];
    if (units > left) break;
    const std::uint64_t value = Pack(text.data() + at, units);
    for (std::uint64_t s = Hash(value, units) & slotMask_; slots_[s].count != 0;
         s = (s + 1) & slotMask_) {
      const Slot& slot = slots_[s];
      if (slot.value != value || slot.units != units) continue;
      for (std::uint32_t i = slot.first; i < slot.first + slot.count; ++i) {
        const std::size_t rule = keysBySlot_[i];
        if (rule >= found) break;  // sorted by rule within a slot
        const View key = rules_[rule].from;
        // A key no longer than the probe is the probed units themselves.
        if (key.size() == units || (key.size() <= left && text.substr(at, key.size()) == key)) {
          if (!keysShareStarts_) return rule;
          found = rule;
          break;
        }
      }
      break;
    }
  }
  return found;
}

template <typename Char>
std::size_t OnePassReplacer<Char>::ApplyInPlace(Char* data, std::size_t size,
                                                std::size_t* counts) const {
  // The write position never passes the read position, as no value is longer than its key;
  // the units before the first key stay where they are. Once the text has shrunk by a wide
  // copy's length, short pieces are copied as one wide copy, which may write past the piece
  // but not into what is still to be read.
  Char* out = nullptr;
  std::size_t copied = 0;
  const Char* const pool = valuePool_.data();
  ForEachMatch(
      View(data, size), [&](std::size_t at, std::size_t rule) __attribute__((always_inline)) {
        const Replacement& replacement = replacements_[rule];
        const std::size_t gap = at - copied;
        if (out == nullptr) {
          out = data + at;
        } else if (out == data + copied) {
          out += gap;  // nothing shrank yet: the units stand where they belong
        } else if (gap <= kWideUnits && out + kWideUnits <= data + copied &&
                   copied + kWideUnits <= size) {
          CopyWide(data + copied, out);
          out += gap;
        } else {
          out = CopyForward(data + copied, gap, out);  // moves left
        }
        const Char* value = pool + replacement.valueAt;
        if (replacement.valueUnits <= kWideUnits && out + kWideUnits <= data + at) {
          CopyWide(value, out);
          out += replacement.valueUnits;
        } else {
          out = CopyForward(value, replacement.valueUnits, out);
        }
        if (counts != nullptr) ++counts[rule];
        copied = at + replacement.keyUnits;
      });
  if (out == nullptr) return size;
  if (out != data + copied) std::copy(data + copied, data + size, out);
  out += size - copied;
  return static_cast<std::size_t>(out - data);
}

template <typename Char>
void OnePassReplacer<Char>::Apply(String& text, std::size_t* counts) const {
  if (valuesNeverLonger_) {
    text.resize(ApplyInPlace(text.data(), text.size(), counts));
    return;
  }
  String result;
  if (ApplyTo(text, result, counts)) text.swap(result);
}

template <typename Char>
std::size_t OnePassReplacer<Char>::ExpectedResultUnits(View source) const {
  // What the values add on a sample from the text's start, at that rate for the whole text,
  // and a little more: a result buffer that must grow is copied, and for a while both copies
  // are held.
  constexpr std::size_t kResultSampleUnits = std::size_t{64} << 10;
  const View sample = source.substr(0, kResultSampleUnits);
  std::size_t added = 0;
  ForEachMatch(
      sample, [&](std::size_t, std::size_t rule) __attribute__((always_inline)) {
        const Replacement& replacement = replacements_[rule];
        if (replacement.valueUnits > replacement.keyUnits) {
          added += replacement.valueUnits - replacement.keyUnits;
        }
      });
  const double rate =
      sample.empty() ? 0.0 : static_cast<double>(added) / static_cast<double>(sample.size());
  const auto expected = static_cast<std::size_t>(static_cast<double>(source.size()) * (1.0 + rate));
  return expected + expected / 32 + 4096;
}

template <typename Char>
bool OnePassReplacer<Char>::ApplyTo(View source, String& result, std::size_t* counts,
                                    std::size_t reserveUnits) const {
  // Made at the first key: an untouched text is left as it is, without a copy. The write
  // position and the end of the room are kept in locals, which stores through the result's
  // units cannot alias, rather than in the writer.
  std::optional<ResultWriter<Char>> writer;
  Char* out = nullptr;
  Char* end = nullptr;
  std::size_t copied = 0;
  const Char* const pool = valuePool_.data();
  ForEachMatch(
      source, [&](std::size_t at, std::size_t rule) __attribute__((always_inline)) {
        if (!writer) {
          const std::size_t expected = ExpectedResultUnits(source);
          writer.emplace(result, source.size(), expected, std::max(reserveUnits, expected));
          out = writer->Position();
          end = writer->Limit();
        }
        const Replacement& replacement = replacements_[rule];
        const std::size_t gap = at - copied;
        const std::size_t room = gap + replacement.valueUnits + kWideUnits;
        if (static_cast<std::size_t>(end - out) < room) {
          out = writer->GrowFrom(out, room, at);
          end = writer->Limit();
        }
        if (gap <= kWideUnits && source.size() - copied >= kWideUnits) {
          CopyWide(source.data() + copied, out);
          out += gap;
        } else {
          out = CopyForward(source.data() + copied, gap, out);
        }
        if (replacement.valueUnits <= kWideUnits) {
          CopyWide(pool + replacement.valueAt, out);
          out += replacement.valueUnits;
        } else {
          out = CopyForward(pool + replacement.valueAt, replacement.valueUnits, out);
        }
        if (counts != nullptr) ++counts[rule];
        copied = at + replacement.keyUnits;
      });
  if (!writer) return false;
  const std::size_t rest = source.size() - copied;
  if (static_cast<std::size_t>(end - out) < rest) out = writer->GrowFrom(out, rest, copied);
  out = CopyForward(source.data() + copied, rest, out);
  writer->FinishAt(out);
  return true;
}

template class OnePassReplacer<char>;
template class OnePassReplacer<char16_t>;

}  // namespace vornel::replacement
