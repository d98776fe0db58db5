#include "replacement/one_pass_replacer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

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
  std::vector<Entry> entries;
  bool usesLength[kProbeUnits + 1] = {};
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const View key = rules[r].from;
    if (key.empty()) continue;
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
  BuildCharacterTable();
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
  byCharacter_.assign(std::size_t{1} << 16, kNoKey);
  startsKey_.assign((std::size_t{1} << 16) / 64, 0);
  for (std::size_t r = 0; r < rules_.size(); ++r) {
    const View key = rules_[r].from;
    if (key.empty()) continue;
    const LeadingCharacter first = CharacterAt(key.data(), key.size());
    if (first.length == 0) continue;  // four bytes: the lead byte goes to the probe
    startsKey_[first.code / 64] |= std::uint64_t{1} << (first.code % 64);
    std::uint32_t& entry = byCharacter_[first.code];
    entry =
        entry == kNoKey && key.size() == first.length ? static_cast<std::uint32_t>(r + 1) : kProbe;
  }
}

template <typename Char>
std::size_t OnePassReplacer<Char>::FindNext(View text, std::size_t& position) const {
  constexpr std::size_t kNoRule = static_cast<std::size_t>(-1);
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
    const std::uint32_t entry = table[character.code];
    if (entry == kNoKey) {
      at += character.length;
    } else if (entry != kProbe) {
      rule = entry - 1;
      break;
    } else {
      if ((rule = MatchAt(text, at)) != kNoRule) break;
      at += character.length;
    }
  }
  position = at;
  return rule;
}

template <typename Char>
std::size_t OnePassReplacer<Char>::MatchAt(View text, std::size_t at) const {
  const std::size_t left = text.size() - at;
  for (std::size_t l = 0; l < probeLengthCount_; ++l) {
    const std::size_t units = probeLengths_[l];
    if (units > left) break;
    const std::uint64_t value = Pack(text.data() + at, units);
    for (std::uint64_t s = Hash(value, units) & slotMask_; slots_[s].count != 0;
         s = (s + 1) & slotMask_) {
      const Slot& slot = slots_[s];
      if (slot.value != value || slot.units != units) continue;
      for (std::uint32_t i = slot.first; i < slot.first + slot.count; ++i) {
        const View key = rules_[keysBySlot_[i]].from;
        // A key no longer than the probe is the probed units themselves.
        if (key.size() == units) return keysBySlot_[i];
        if (key.size() <= left && text.substr(at, key.size()) == key) return keysBySlot_[i];
      }
      break;
    }
  }
  return static_cast<std::size_t>(-1);
}

template <typename Char>
std::size_t OnePassReplacer<Char>::ApplyInPlace(Char* data, std::size_t size,
                                                std::size_t* counts) const {
  const View source(data, size);
  constexpr std::size_t kNoRule = static_cast<std::size_t>(-1);
  std::size_t at = 0;
  std::size_t rule = FindNext(source, at);
  if (rule == kNoRule) return size;
  // The write position never passes the read position, as no value is longer than its key;
  // the units before the first key stay where they are.
  Char* out = data + at;
  std::size_t copied = at;
  while (rule != kNoRule) {
    if (out != data + copied) CopyForward(data + copied, at - copied, out);  // moves left
    out += at - copied;
    const View value = rules_[rule].to;
    out = CopyForward(value.data(), value.size(), out);
    if (counts != nullptr) ++counts[rule];
    at += rules_[rule].from.size();
    copied = at;
    rule = FindNext(source, at);
  }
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
bool OnePassReplacer<Char>::ApplyTo(View source, String& result, std::size_t* counts,
                                    std::size_t reserveUnits) const {
  constexpr std::size_t kNoRule = static_cast<std::size_t>(-1);
  // Where the first key begins: an untouched text is left as it is, without a copy.
  std::size_t at = 0;
  std::size_t rule = FindNext(source, at);
  if (rule == kNoRule) return false;
  ResultWriter<Char> out(result, source.size(), source.size() + 16,
                         std::max(reserveUnits, source.size() + source.size() / 4 + 16));
  std::size_t copied = 0;
  while (rule != kNoRule) {
    out.Put(source.data() + copied, at - copied, at);
    const View value = rules_[rule].to;
    out.Put(value.data(), value.size(), at);
    if (counts != nullptr) ++counts[rule];
    at += rules_[rule].from.size();
    copied = at;
    rule = FindNext(source, at);
  }
  out.Put(source.data() + copied, source.size() - copied, source.size());
  out.Finish();
  return true;
}

template class OnePassReplacer<char>;
template class OnePassReplacer<char16_t>;

}  // namespace vornel::replacement
