#include "replacement/one_pass_replacer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "common/memory_prefault.h"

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
void OnePassReplacer<Char>::Apply(String& text, std::size_t* counts) const {
  const View source(text);
  // Where the first key begins: an untouched text is left as it is, without a copy.
  std::size_t at = 0;
  std::size_t rule = static_cast<std::size_t>(-1);
  for (; at < source.size(); ++at) {
    if (MayStart(source[at]) && (rule = MatchAt(source, at)) != static_cast<std::size_t>(-1)) {
      break;
    }
  }
  if (at == source.size()) return;
  // The result is written through a pointer into a buffer made ready at once, grown only
  // when the values outgrow it: short appends one after another cost more than the search.
  String result;
  result.reserve(source.size() + source.size() / 4 + 16);
  PrefaultForWriting(result.data(), result.capacity() * sizeof(Char));
  result.resize(result.capacity());
  Char* out = result.data();
  Char* end = result.data() + result.size();
  const auto put = [&](const Char* units, std::size_t count) {
    if (static_cast<std::size_t>(end - out) < count) {
      const std::size_t written = static_cast<std::size_t>(out - result.data());
      result.resize(std::max(result.size() * 2, written + count));
      out = result.data() + written;
      end = result.data() + result.size();
    }
    std::copy_n(units, count, out);
    out += count;
  };
  std::size_t copied = 0;
  while (at < source.size()) {
    if (rule == static_cast<std::size_t>(-1)) {
      if (MayStart(source[at])) rule = MatchAt(source, at);
      if (rule == static_cast<std::size_t>(-1)) {
        ++at;
        continue;
      }
    }
    put(source.data() + copied, at - copied);
    const View value = rules_[rule].to;
    put(value.data(), value.size());
    if (counts != nullptr) ++counts[rule];
    at += rules_[rule].from.size();
    copied = at;
    rule = static_cast<std::size_t>(-1);
  }
  put(source.data() + copied, source.size() - copied);
  result.resize(static_cast<std::size_t>(out - result.data()));
  text.swap(result);
}

template class OnePassReplacer<char>;
template class OnePassReplacer<char16_t>;

}  // namespace vornel::replacement
