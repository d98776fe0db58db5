#pragma once

#include <span>
#include <string>

#include "replacement/prepared_rules.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// Applies the rules one after another to the whole text. Each rule replaces every occurrence
// of its `from`, scanning left to right: occurrences never overlap, what `to` put in is never
// scanned again by the same rule, and a later rule sees what the earlier ones produced. A rule
// with an empty `from` changes nothing. The result is exactly that of the plain loop
//   for (rule : rules) ReplaceAll(text, rule.from, rule.to);
// but rules whose `from` cannot occur cost next to nothing, and a matching rule only rewrites
// the parts of the text that hold it.
// Example: "aaa" with the rules (aa, b), (b, c) gives "ca".
// Returns false when `progress` asked to stop; the text then holds the rules done so far.
template <typename Char>
bool ApplyRules(std::basic_string<Char>& text, std::span<const Rule<Char>> rules,
                const ProgressFn* progress = nullptr, const EngineOptions& options = {});

// The same with rules prepared beforehand, for converting many texts with one dictionary.
template <typename Char>
bool ApplyRules(std::basic_string<Char>& text, const PreparedRules<Char>& prepared,
                const ProgressFn* progress = nullptr, const EngineOptions& options = {});

extern template bool ApplyRules<char>(std::string&, const PreparedRules<char>&, const ProgressFn*,
                                      const EngineOptions&);
extern template bool ApplyRules<char16_t>(std::u16string&, const PreparedRules<char16_t>&,
                                          const ProgressFn*, const EngineOptions&);
extern template bool ApplyRules<char>(std::string&, std::span<const Rule<char>>, const ProgressFn*,
                                      const EngineOptions&);
extern template bool ApplyRules<char16_t>(std::u16string&, std::span<const Rule<char16_t>>,
                                          const ProgressFn*, const EngineOptions&);

}  // namespace vornel::replacement
