#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel::replacement::testing {

// The plain sequential algorithm the engine must agree with: every occurrence of from,
// leftmost first, no overlap, what to put in never scanned again; an empty from does nothing.
// Returns how many occurrences it replaced.
template <typename Char>
std::size_t ReferenceReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                                std::basic_string_view<Char> to) {
  if (from.empty()) return 0;
  std::basic_string<Char> result;
  std::size_t done = 0;
  std::size_t count = 0;
  for (std::size_t at = text.find(from); at != std::basic_string<Char>::npos;
       at = text.find(from, done)) {
    result.append(text, done, at - done);
    result.append(to);
    done = at + from.size();
    ++count;
  }
  result.append(text, done);
  text = std::move(result);
  return count;
}

template <typename Char>
using TestPairs = std::vector<std::pair<std::basic_string<Char>, std::basic_string<Char>>>;

template <typename Char>
std::basic_string<Char> ReferenceApply(std::basic_string<Char> text, const TestPairs<Char>& rules) {
  for (const auto& [from, to] : rules) ReferenceReplaceAll<Char>(text, from, to);
  return text;
}

}  // namespace vornel::replacement::testing

namespace vornel::replacement::testing {

// How many occurrences each rule of the plain algorithm replaces.
template <typename Char>
std::vector<std::size_t> ReferenceCounts(std::basic_string<Char> text,
                                         const TestPairs<Char>& rules) {
  std::vector<std::size_t> counts;
  for (const auto& [from, to] : rules) counts.push_back(ReferenceReplaceAll<Char>(text, from, to));
  return counts;
}

}  // namespace vornel::replacement::testing
