#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "replacement/one_pass_replacer.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Rules whose keys are each one character act on every character of the text on its own: a
// rule turns each occurrence of its character into its value, and later rules act on the
// characters of that value. So the whole list composes into one map from each key character
// to the string the list finally makes of it, applied in one pass, however long the list is
// and however often its keys repeat or cycle. A character is one UTF-16 unit; in UTF-8 it is
// one byte when every key is ASCII, or else one code point, and then every value must be
// valid UTF-8 so that no value can join its neighbours into a key (and, when a value is
// empty, the text too).
// Example: (a, b), (b, c), (c, a) repeated 1000 times maps a -> b, b -> c, c -> a... composed
// once: "abc" gives the plain loop's result in one pass.
template <typename Char>
class ComposedCharacterRules {
 public:
  using String = std::basic_string<Char>;

  // The composed map, or nothing when a key is not one character (or is empty), a value
  // breaks the condition above, or composing would cost more than applying the rules to a
  // large text (values that keep growing).
  static std::unique_ptr<ComposedCharacterRules> Compose(std::span<const Rule<Char>> rules);

  // Replaces text by the result of the rules and returns true, or returns false and leaves
  // the text as it is when the map does not hold for it: in UTF-8 code points with a value
  // that deletes, a text that is not valid UTF-8 could have a key joined across the deletion.
  bool Apply(String& text) const;

  // The one-pass replacer that Apply uses, when the map holds for text; else null.
  const OnePassReplacer<Char>* ReplacerFor(std::basic_string_view<Char> text) const;

 private:
  ComposedCharacterRules(std::vector<String> keys, std::vector<String> values, bool needsValidText);

  std::vector<String> keys_;
  std::vector<String> values_;
  std::vector<Rule<Char>> rules_;
  std::unique_ptr<OnePassReplacer<Char>> replacer_;
  bool needsValidText_;
};

extern template class ComposedCharacterRules<char>;
extern template class ComposedCharacterRules<char16_t>;

}  // namespace vornel::replacement
