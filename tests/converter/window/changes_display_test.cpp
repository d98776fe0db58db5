/*
 * Checks three things. DisplayChanges turns a TrackedConversion's byte ranges into UTF-16 spans
 * over the pane texts. MapAcross carries a position from one side's spans to the other side's.
 * ReportPairCounts builds the summary and detail texts.
 */
#include "converter/window/changes_display.h"

#include <gtest/gtest.h>

#include "converter/engine/conversion_orders.h"
#include "converter/window/pair_counts_text.h"

namespace vornel::converter {
namespace {

PairList Pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  PairList list;
  for (const auto& [key, value] : pairs) {
    list.Keys[list.Count] = key;
    list.Values[list.Count] = value;
    ++list.Count;
  }
  return list;
}

// Span bounds are UTF-16 unit indexes, with the end excluded.
std::u16string Cut(const std::u16string& text, const DisplaySpan& span) {
  return text.substr(span.begin, span.end - span.begin);
}

TEST(ChangesDisplay, PlacesEachChangeInPaneUnitsOnBothSides) {
  // Three-byte characters, a surrogate pair and CR LF line breaks before the changes.
  const std::string source = "かな\r\n𠀋a\r\nかa";
  const PairList pairs = Pairs({{"a", "エー"}, {"か", "k"}});
  TrackedConversion tracked;
  ASSERT_TRUE(TrackConversion(source, ForwardRules(pairs), {}, nullptr, tracked));
  const ChangesDisplay display = DisplayChanges(source, tracked);

  // Each CR LF becomes one U+2029, so pane positions are not source byte offsets.
  EXPECT_EQ(display.source, u"かな\u2029𠀋a\u2029かa");
  EXPECT_EQ(display.result, u"kな\u2029𠀋エー\u2029kエー");
  ASSERT_EQ(display.sourceSpans.size(), 3u);
  ASSERT_EQ(display.resultSpans.size(), 3u);
  const std::u16string sourceCuts[] = {u"か", u"a", u"かa"};
  const std::u16string resultCuts[] = {u"k", u"エー", u"kエー"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Cut(display.source, display.sourceSpans[i]), sourceCuts[i]) << i;
    EXPECT_EQ(Cut(display.result, display.resultSpans[i]), resultCuts[i]) << i;
  }
  // か, な and U+2029 take units 0 to 2 and the surrogate pair takes 3 and 4, so the a sits at {5,
  // 6}.
  EXPECT_EQ(display.sourceSpans[1], (DisplaySpan{5, 6}));  // after the surrogate pair
}

TEST(ChangesDisplay, MapsPositionsAcrossTheChanges) {
  const std::vector<DisplaySpan> left = {{2, 4}, {10, 10}};
  const std::vector<DisplaySpan> right = {{2, 7}, {13, 15}};
  const struct {
    std::size_t at, onRight;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 7}, {5, 8}, {10, 15}, {12, 17}};
  for (const auto& c : cases) {
    EXPECT_EQ(MapAcross(left, right, c.at), c.onRight) << c.at;
  }
  EXPECT_EQ(MapAcross(right, left, 5), 2u);    // inside the first change
  EXPECT_EQ(MapAcross(right, left, 14), 10u);  // inside a change that removed text
  EXPECT_EQ(MapAcross({}, {}, 42), 42u);
}

TEST(PairCountsText, TellsTheTotalAndEachReplacingPairInFileOrder) {
  const PairList pairs = Pairs({{"か", "カ"}, {"x", "y"}, {"\t", "TAB"}, {"a", "b"}, {"c", "d"}});
  // Counts {5, 0, 2, 1, 1} total 9. With a limit of 2 the summary names the first two replacing
  // pairs and folds the other two into "ほか 2 組", while the details list all four. The zero-count x
  // pair is left out, the tab key shows as \t, and a line of 0 prints as ?.
  const PairCountsReport report = ReportPairCounts(pairs, {5, 0, 2, 1, 1}, {3, 4, 6, 7, 0}, 2);
  EXPECT_EQ(report.total, 9u);
  EXPECT_EQ(report.summary,
            "合計 9 回置きかえました: 「か」→「カ」 5 回、「\\t」→「TAB」 2 回 ほか 2 組");
  EXPECT_EQ(report.details,
            "3行: 「か」→「カ」 5 回\n"
            "6行: 「\\t」→「TAB」 2 回\n"
            "7行: 「a」→「b」 1 回\n"
            "?行: 「c」→「d」 1 回\n"
            "合計 9 回置きかえました。");

  const PairCountsReport none = ReportPairCounts(pairs, {0, 0, 0, 0, 0}, {}, 3);
  EXPECT_EQ(none.summary, "合計 0 回置きかえました");
}

}  // namespace
}  // namespace vornel::converter
