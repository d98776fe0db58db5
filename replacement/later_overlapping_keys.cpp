/*
 * Lazily finds, for each rule, which keys of later rules can overlap its value, and caches the
 * list, or TooMany, so each rule is checked at most once. The per-rule vectors are sized on the
 * first call.
 */
#include "replacement/later_overlapping_keys.h"

#include <utility>

#include "replacement/rule_groups.h"

namespace vornel::replacement {
namespace {

// The check reads every key, so it is worth it only for a dictionary with few distinct keys.
constexpr std::size_t kMaxKeysForOverlapCheck = 4096;
constexpr std::size_t kMaxOverlappingKeys = 64;

}  // namespace

template <typename Char>
const std::vector<std::uint32_t>* LaterOverlappingKeys<Char>::For(std::size_t rule) {
  if (state_.empty()) {
    state_.assign(rules_.size(), State::Unknown);
    keys_.resize(rules_.size());
  }
  if (state_[rule] == State::Unknown) {
    // The rule is marked TooMany first, so a dictionary that is too large, or a list that grows
    // too long, keeps returning null without being checked again.
    state_[rule] = State::TooMany;
    if (index_.KeyCount() <= kMaxKeysForOverlapCheck) {
      std::vector<std::uint32_t> keys;
      for (std::size_t key = 0; key < index_.KeyCount(); ++key) {
        // A result of -1 means no rule after this one has the key.
        if (index_.FirstRuleWithKey(key, rule + 1) == static_cast<std::size_t>(-1)) continue;
        if (CanOverlap<Char>(index_.KeyUnits(key), rules_[rule].to)) {
          keys.push_back(static_cast<std::uint32_t>(key));
        }
      }
      if (keys.size() <= kMaxOverlappingKeys) {
        keys_[rule] = std::move(keys);
        state_[rule] = State::Known;
      }
    }
  }
  return state_[rule] == State::Known ? &keys_[rule] : nullptr;
}

// These explicit instantiations match the extern declarations in the header.
template class LaterOverlappingKeys<char>;
template class LaterOverlappingKeys<char16_t>;

}  // namespace vornel::replacement
