#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter/engine/conversion_changes.h"

namespace vornel::converter {

// A range of pane text, in UTF-16 units.
struct DisplaySpan {
  std::size_t begin = 0;
  std::size_t end = 0;

  bool operator==(const DisplaySpan&) const = default;
};

// A conversion's source and result in pane form (pane_text.h), with the place of each
// change on both sides: change i is sourceSpans[i] on the left and resultSpans[i] on the
// right. Each change and each stretch of text between changes is put in pane form on its
// own, so a CR LF that a change splits shows as a lone CR and a lone LF.
struct ChangesDisplay {
  std::u16string source;
  std::u16string result;
  std::vector<DisplaySpan> sourceSpans;
  std::vector<DisplaySpan> resultSpans;
};

ChangesDisplay DisplayChanges(std::string_view source, const TrackedConversion& tracked);

// Where position `at` of one side stands on the other: text between changes maps to the
// same text on the other side, a position inside a change to the start of that change.
// from and to are the two sides' spans of the same changes.
// Example: spans {2,4} and {2,7}: 1 -> 1, 3 -> 2, 5 -> 8.
std::size_t MapAcross(const std::vector<DisplaySpan>& from, const std::vector<DisplaySpan>& to,
                      std::size_t at);

}  // namespace vornel::converter
