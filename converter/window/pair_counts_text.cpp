/*
 * Builds the status-bar summary and the tip's details from per-pair replacement counts. It walks
 * pairs in file order, skips those that replaced nothing, and lists at most shownPairs of them in
 * the summary.
 */
#include "converter/window/pair_counts_text.h"

#include "common/visible_text.h"

namespace vornel::converter {

PairCountsReport ReportPairCounts(const PairList& pairs, const std::vector<std::size_t>& counts,
                                  const std::vector<std::size_t>& lineNumbers,
                                  std::size_t shownPairs) {
  PairCountsReport report;
  std::string shown;
  std::size_t replacing = 0;
  // Stops at the shorter of counts and pairs.Count, so surplus entries on either side are ignored.
  for (std::size_t i = 0; i < counts.size() && i < static_cast<std::size_t>(pairs.Count); ++i) {
    if (counts[i] == 0) continue;
    report.total += counts[i];
    const std::string pair = "「" + VisibleText(pairs.Keys[i]) + "」→「" +
                             VisibleText(pairs.Values[i]) + "」 " + std::to_string(counts[i]) +
                             " 回";
    // Pairs with no known line, because the entry is 0 or missing, print "?".
    const std::size_t line = i < lineNumbers.size() ? lineNumbers[i] : 0;
    report.details += (line > 0 ? std::to_string(line) : std::string("?")) + "行: " + pair + "\n";
    if (replacing < shownPairs) shown += (replacing == 0 ? ": " : "、") + pair;
    ++replacing;
  }
  const std::string total = "合計 " + std::to_string(report.total) + " 回置きかえました";
  report.details += total + "。";
  report.summary = total + shown;
  // Example: with shownPairs 3 and five pairs that replaced something, three are listed and " ほか 2
  // 組" follows.
  if (replacing > shownPairs) {
    report.summary += " ほか " + std::to_string(replacing - shownPairs) + " 組";
  }
  return report;
}

}  // namespace vornel::converter
