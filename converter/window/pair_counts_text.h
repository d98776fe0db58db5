#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "converter/engine/pair_list.h"

namespace vornel::converter {

// How many replacements each pair of a conversion made, as the window tells it: counts[i]
// for pair i, lineNumbers[i] the dictionary line of pair i (0 or missing: not known).
struct PairCountsReport {
  std::size_t total = 0;
  // For the status bar: the total, then the first pairs that replaced anything, in file
  // order, up to `shownPairs` of them and how many more there are.
  // Example: 合計 7 回置きかえました: 「か」→「カ」 5 回、「き」→「キ」 2 回
  std::string summary;
  // Every pair that replaced anything, one a line, in file order ("12行: 「か」→「カ」 5 回"),
  // then the total: the statistics the command line prints, for the status bar's tip.
  std::string details;
};

PairCountsReport ReportPairCounts(const PairList& pairs, const std::vector<std::size_t>& counts,
                                  const std::vector<std::size_t>& lineNumbers,
                                  std::size_t shownPairs = 3);

}  // namespace vornel::converter
