#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "converter/engine/pair_list.h"
#include "replacement/rule.h"

namespace vornel::converter {

// Keys to values, first pair first: ReplaceAll(text, Keys[i], Values[i]) for i = 0 .. Count-1.
void ConvertForward(std::string& text, const PairList& pairs);

// Values to keys, last pair first: ReplaceAll(text, Values[i], Keys[i]) for i = Count-1 .. 0.
void ConvertReverse(std::string& text, const PairList& pairs);

// Values to keys, first pair first, as the selection command converts.
void ConvertSelectionText(std::string& text, const PairList& pairs);

// The same three orders, setting pairCounts[i] to how many occurrences pair i replaced,
// whatever the order, for statistics. Example: "aa" forward through (a, b) counts 2.
void ConvertForward(std::string& text, const PairList& pairs, std::vector<std::size_t>& pairCounts);
void ConvertReverse(std::string& text, const PairList& pairs, std::vector<std::size_t>& pairCounts);
void ConvertSelectionText(std::string& text, const PairList& pairs,
                          std::vector<std::size_t>& pairCounts);
// The rules each of the three orders applies, in order, for a caller that prepares them once
// and converts many texts with them (replacement::PreparedRules). They point into pairs,
// which must outlive them and stay unchanged.
std::vector<replacement::Rule<char>> ForwardRules(const PairList& pairs);
std::vector<replacement::Rule<char>> ReverseRules(const PairList& pairs);
std::vector<replacement::Rule<char>> SelectionRules(const PairList& pairs);

// The same three orders, reporting (pairs done, pair count) to `progress` now and then, from
// the calling thread, so that a window can run them on a worker thread and show progress.
// When progress returns false the conversion stops and these return false; text then holds a
// partly converted result that the caller should discard.
bool ConvertForward(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress);
bool ConvertReverse(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress);
bool ConvertSelectionText(std::string& text, const PairList& pairs,
                          const replacement::ProgressFn& progress);

// The same with progress, also setting pairCounts[i] to how many occurrences pair i replaced
// (meaningful only when they return true).
bool ConvertForward(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress, std::vector<std::size_t>& pairCounts);
bool ConvertReverse(std::string& text, const PairList& pairs,
                    const replacement::ProgressFn& progress, std::vector<std::size_t>& pairCounts);
bool ConvertSelectionText(std::string& text, const PairList& pairs,
                          const replacement::ProgressFn& progress,
                          std::vector<std::size_t>& pairCounts);

}  // namespace vornel::converter
