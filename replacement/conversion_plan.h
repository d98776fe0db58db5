#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "replacement/prepared_rules.h"
#include "replacement/rule.h"

namespace vornel::replacement {

// How the parts of a text cut for several cores are converted (see ConversionPlan::parts).
enum class PartsForm : unsigned char {
  OneReplacerEach,  // the plan is one replacer: each part through it, in place where it can
  InPlaceEach,      // every step writes over the text: each part converted where it stands
  LineBlocksEach,   // the plan is one LineBlocks step: each part's blocks into a result
  CopiedParts,      // anything else: the parts after the first copied out, each given the plan
};

// What ApplyRules does with one text: steps of rules, each applied by one strategy, the text
// cut into parts converted side by side or not. Chosen by ChoosePlan; deterministic.
template <typename Char>
struct ConversionPlan {
  struct Step {
    Strategy strategy = Strategy::PlainLoop;
    std::size_t begin = 0;  // the rules [begin, end)
    std::size_t end = 0;
    std::string_view why;
    const OnePassReplacer<Char>* replacer = nullptr;  // CharacterMap and OnePass
    const KeyOccurrenceIndex<Char>* index = nullptr;  // LineBlocks and Chunks
  };
  std::vector<Step> steps;
  std::size_t parts = 1;  // 1: converted whole on the calling thread
  PartsForm partsForm = PartsForm::CopiedParts;
  std::string_view partsWhy;
};

// Chooses how to convert text with the prepared rules:
//  1. the character map, when the rules composed into one (and no counts are wanted: a map
//     counts no rule) and it holds for the text;
//  2. a few rules that form one run in one pass, when two of their keys occur in a sample
//     of a large text;
//  3. otherwise each run of PreparedRules by its own strategy: OnePass for a one-pass run,
//     PlainLoop for a run without an index, and for an indexed run LineBlocks when no key
//     holds a line feed, nothing reports progress and the text is not one long line, else
//     Chunks.
// A forced strategy (options.strategy) was built into the runs by PreparedRules; here it
// also turns LineBlocks into Chunks and back where it gives the plain loop's result
// (LineBlocks needs keys without line feeds and no progress reports).
// The text is cut into parts when nothing reports progress, no key holds a line feed, the
// text has at least options.splitAboveUnits (1 MiB) and the cores allow two parts or more:
// one part per core, each at least half that size.
template <typename Char>
ConversionPlan<Char> ChoosePlan(const PreparedRules<Char>& prepared,
                                std::basic_string_view<Char> text, bool reportsProgress,
                                bool countsWanted, const EngineOptions& options);

// The plan in lines for a reader: "rules 1-40 OnePass: why", then how the text is cut.
template <typename Char>
std::string DescribePlan(const ConversionPlan<Char>& plan, std::size_t textUnits);

std::string_view StrategyName(Strategy strategy);

extern template ConversionPlan<char> ChoosePlan<char>(const PreparedRules<char>&, std::string_view,
                                                      bool, bool, const EngineOptions&);
extern template ConversionPlan<char16_t> ChoosePlan<char16_t>(const PreparedRules<char16_t>&,
                                                              std::u16string_view, bool, bool,
                                                              const EngineOptions&);
extern template std::string DescribePlan<char>(const ConversionPlan<char>&, std::size_t);
extern template std::string DescribePlan<char16_t>(const ConversionPlan<char16_t>&, std::size_t);

}  // namespace vornel::replacement
