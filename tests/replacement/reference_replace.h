#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel::replacement::testing {

// The plain sequential algorithm the engine must agree with: every occurrence of from,
// leftmost first, no overlap, what to put in never scanned again; an empty from does nothing.
template <typename Char>
void ReferenceReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                         std::basic_string_view<Char> to) {
  if (from.empty()) return;
  std::basic_string<Char> result;
  std::size_t done = 0;
  for (std::size_t at = text.find(from); at != std::basic_string<Char>::npos;
       at = text.find(from, done)) {
    result.append(text, done, at - done);
    result.append(to);
    done = at + from.size();
  }
  result.append(text, done);
  text = std::move(result);
}

template <typename Char>
using TestPairs = std::vector<std::pair<std::basic_string<Char>, std::basic_string<Char>>>;

template <typename Char>
std::basic_string<Char> ReferenceApply(std::basic_string<Char> text, const TestPairs<Char>& rules) {
  for (const auto& [from, to] : rules) ReferenceReplaceAll<Char>(text, from, to);
  return text;
}

}  // namespace vornel::replacement::testing
