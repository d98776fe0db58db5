#include "replacement/composed_character_rules.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vornel::replacement {
namespace {

// Composing may do at most this many units of work (copies while replacing), and the map
// may hold at most this many units: beyond that, values grow so fast that applying the rules
// one by one is the better way.
constexpr std::size_t kWorkBudget = std::size_t{1} << 24;
constexpr std::size_t kMapBudget = std::size_t{1} << 20;

// Length of the valid UTF-8 sequence at s[at], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t length = Utf8Length(s, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// How the text is cut into characters: units, or UTF-8 code points.
template <typename Char>
struct Characters {
  bool codePoints = false;
  std::size_t LengthAt(std::basic_string_view<Char> s, std::size_t at) const {
    if constexpr (sizeof(Char) == 1) {
      if (codePoints) return Utf8Length(s, at);
    }
    return 1;
  }
  // A character as a number, for the map from characters to the keys that hold them.
  std::uint32_t Code(std::basic_string_view<Char> s, std::size_t at, std::size_t length) const {
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < length; ++i) {
      code = (code << 8) | static_cast<std::make_unsigned_t<Char>>(s[at + i]);
    }
    return code;
  }
};

// Every occurrence of key in text replaced by value; returns the units copied.
template <typename Char>
std::size_t ReplaceAllIn(std::basic_string<Char>& text, std::basic_string_view<Char> key,
                         std::basic_string_view<Char> value) {
  std::basic_string<Char> result;
  std::size_t done = 0;
  for (std::size_t at = text.find(key); at != std::basic_string<Char>::npos;
       at = text.find(key, done)) {
    result.append(text, done, at - done).append(value);
    done = at + key.size();
  }
  if (done == 0) return 0;
  result.append(text, done);
  text.swap(result);
  return text.size();
}

}  // namespace

template <typename Char>
ComposedCharacterRules<Char>::ComposedCharacterRules(std::vector<String> keys,
                                                     std::vector<String> values,
                                                     bool needsValidText)
    : keys_(std::move(keys)), values_(std::move(values)), needsValidText_(needsValidText) {
  rules_.reserve(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) rules_.push_back({keys_[i], values_[i]});
  replacer_ = std::make_unique<OnePassReplacer<Char>>(rules_);
}

template <typename Char>
bool ComposedCharacterRules<Char>::Apply(String& text) const {
  if constexpr (sizeof(Char) == 1) {
    if (needsValidText_ && !IsValidUtf8(text)) return false;
  }
  replacer_->Apply(text);
  return true;
}

template <typename Char>
const OnePassReplacer<Char>* ComposedCharacterRules<Char>::ReplacerFor(
    std::basic_string_view<Char> text) const {
  if constexpr (sizeof(Char) == 1) {
    if (needsValidText_ && !IsValidUtf8(text)) return nullptr;
  }
  return replacer_.get();
}

template <typename Char>
std::unique_ptr<ComposedCharacterRules<Char>> ComposedCharacterRules<Char>::Compose(
    std::span<const Rule<Char>> rules) {
  using View = std::basic_string_view<Char>;
  if (rules.empty()) return nullptr;
  Characters<Char> characters;
  if constexpr (sizeof(Char) == 1) {
    for (const Rule<Char>& rule : rules) {
      if (rule.from.size() != 1) characters.codePoints = true;
    }
  }
  bool deletes = false;
  for (const Rule<Char>& rule : rules) {
    if (rule.from.empty() || characters.LengthAt(rule.from, 0) != rule.from.size()) {
      return nullptr;
    }
    deletes = deletes || rule.to.empty();
    if constexpr (sizeof(Char) == 1) {
      if (characters.codePoints && !IsValidUtf8(rule.to)) return nullptr;
    }
  }

  // images[i]: what the rules so far make of key character i; holders: for each character,
  // the keys whose image may hold it (stale entries are skipped).
  std::vector<String> keys;
  std::vector<String> images;
  std::unordered_map<std::uint32_t, std::size_t> keyIndex;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> holders;
  for (const Rule<Char>& rule : rules) {
    const std::uint32_t code = characters.Code(rule.from, 0, rule.from.size());
    if (keyIndex.emplace(code, keys.size()).second) {
      holders[code].push_back(keys.size());
      keys.emplace_back(rule.from);
      images.emplace_back(rule.from);
    }
  }
  std::size_t work = 0;
  std::size_t mapUnits = 0;  // units of all the images, which start as the keys themselves
  for (const String& key : keys) mapUnits += key.size();
  std::vector<std::uint32_t> valueCharacters;
  for (const Rule<Char>& rule : rules) {
    const auto found = holders.find(characters.Code(rule.from, 0, rule.from.size()));
    if (found == holders.end() || found->second.empty()) continue;
    std::vector<std::size_t> holding;
    holding.swap(found->second);
    // The value's characters, each once.
    valueCharacters.clear();
    const View value(rule.to);
    for (std::size_t at = 0; at < value.size();) {
      const std::size_t length = characters.LengthAt(value, at);
      const std::uint32_t code = characters.Code(value, at, length);
      if (std::find(valueCharacters.begin(), valueCharacters.end(), code) ==
          valueCharacters.end()) {
        valueCharacters.push_back(code);
      }
      at += length;
    }
    // A key listed twice must not have its image rewritten twice (a value may bring the
    // rule's own character back).
    std::sort(holding.begin(), holding.end());
    holding.erase(std::unique(holding.begin(), holding.end()), holding.end());
    for (const std::size_t key : holding) {
      String& image = images[key];
      const std::size_t before = image.size();
      work += before;
      const std::size_t copied = ReplaceAllIn<Char>(image, rule.from, rule.to);
      work += copied + valueCharacters.size();
      mapUnits = mapUnits - before + image.size();
      if (work > kWorkBudget || mapUnits > kMapBudget) return nullptr;
      if (copied == 0) continue;  // stale: an earlier rule took the character out
      for (const std::uint32_t code : valueCharacters) holders[code].push_back(key);
    }
  }
  return std::unique_ptr<ComposedCharacterRules>(new ComposedCharacterRules(
      std::move(keys), std::move(images), characters.codePoints && deletes));
}

template class ComposedCharacterRules<char>;
template class ComposedCharacterRules<char16_t>;

}  // namespace vornel::replacement
