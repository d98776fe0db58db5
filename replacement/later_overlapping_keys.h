#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "replacement/key_occurrence_index.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Replacements in one piece of text (a chunk or a block) from which the later keys are noted
// from the value alone (LaterOverlappingKeys) instead of looked for around each replacement.
inline constexpr std::size_t kManyReplacements = 16;

// For each rule, the distinct keys of the later rules that can overlap its value (see
// CanOverlap), found when first asked for. After a rule replaced many occurrences in a piece
// of text, noting those keys for the piece costs less than scanning around every
// replacement: a cycle a -> b, b -> c, c -> a rewrites a third of the text with every rule.
// Example: for the rules (a, b), (b, c), (x, y), rule 0's list holds the key "b" only.
template <typename Char>
class LaterOverlappingKeys {
 public:
  // index must be built from the same rules; both must outlive this object.
  LaterOverlappingKeys(std::span<const Rule<Char>> rules, const KeyOccurrenceIndex<Char>& index)
      : rules_(rules), index_(index) {}

  // The keys (numbered as in the index), or null when there are too many to be worth listing
  // or the dictionary has too many keys to check them all.
  const std::vector<std::uint32_t>* For(std::size_t rule);

 private:
  enum class State : std::uint8_t { Unknown, Known, TooMany };

  std::span<const Rule<Char>> rules_;
  const KeyOccurrenceIndex<Char>& index_;
  std::vector<State> state_;  // per rule, once anything was asked
  std::vector<std::vector<std::uint32_t>> keys_;
};

extern template class LaterOverlappingKeys<char>;
extern template class LaterOverlappingKeys<char16_t>;

}  // namespace vornel::replacement
