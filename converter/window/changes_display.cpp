/*
 * Turns a tracked conversion into the two pane texts and the spans of its changes. It walks the
 * changes in order and converts each change and each gap on its own, so span offsets count pane
 * UTF-16 units. MapAcross then uses the paired spans to carry a position from one side to the
 * other.
 */
#include "converter/window/changes_display.h"

#include <algorithm>

#include "converter/window/pane_text.h"

namespace vornel::converter {
namespace {

// A range with begin at or after end appends nothing, so a change that is empty on one side leaves
// a span of zero width there.
void AppendPane(std::u16string& out, std::string_view text, std::size_t begin, std::size_t end) {
  if (begin < end) out += ConverterTextToPane(text.substr(begin, end - begin));
}

}  // namespace

ChangesDisplay DisplayChanges(std::string_view source, const TrackedConversion& tracked) {
  ChangesDisplay display;
  const std::string_view result = tracked.result;
  display.sourceSpans.reserve(tracked.changes.size());
  display.resultSpans.reserve(tracked.changes.size());
  std::size_t sourceAt = 0;
  std::size_t resultAt = 0;
  // The changes must come in text order without overlapping on either side, so the pushed spans
  // ascend, as the binary search in MapAcross needs.
  for (const TextChange& change : tracked.changes) {
    AppendPane(display.source, source, sourceAt, change.sourceBegin);
    AppendPane(display.result, result, resultAt, change.resultBegin);
    // A span begins where the pane text stands after the gap before its change; its end is read
    // only after the change itself is appended.
    DisplaySpan sourceSpan{display.source.size(), 0};
    DisplaySpan resultSpan{display.result.size(), 0};
    AppendPane(display.source, source, change.sourceBegin, change.sourceEnd);
    AppendPane(display.result, result, change.resultBegin, change.resultEnd);
    sourceSpan.end = display.source.size();
    resultSpan.end = display.result.size();
    display.sourceSpans.push_back(sourceSpan);
    display.resultSpans.push_back(resultSpan);
    sourceAt = change.sourceEnd;
    resultAt = change.resultEnd;
  }
  AppendPane(display.source, source, sourceAt, source.size());
  AppendPane(display.result, result, resultAt, result.size());
  return display;
}

std::size_t MapAcross(const std::vector<DisplaySpan>& from, const std::vector<DisplaySpan>& to,
                      std::size_t at) {
  // The last change that starts at or before `at`.
  const auto after = std::upper_bound(
      from.begin(), from.end(), at,
      [](std::size_t value, const DisplaySpan& span) { return value < span.begin; });
  // A position before the first change lies in unchanged text, where both sides still agree offset
  // for offset.
  if (after == from.begin()) return at;
  const std::size_t index = static_cast<std::size_t>(after - from.begin()) - 1;
  if (at < from[index].end) return to[index].begin;
  // Past a change, the distance from its end carries over: with spans {2,4} and {2,7}, position 5
  // is one past 4 and maps to 8.
  return to[index].end + (at - from[index].end);
}

}  // namespace vornel::converter
