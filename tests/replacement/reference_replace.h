#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vornel::replacement::testing {

// The plain sequential algorithm the engine must agree with: every occurrence of from,
// leftmost first, no overlap, what to put in never scanned again; an empty from does nothing.
// Returns how many occurrences it replaced. scratch is working room: the text's old buffer is
// left in it, so that a run of rules over a text of megabytes allocates it once.
template <typename Char>
std::size_t ReferenceReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                                std::basic_string_view<Char> to, std::basic_string<Char>& scratch) {
  if (from.empty()) return 0;
  std::size_t at = text.find(from);
  if (at == std::basic_string<Char>::npos) return 0;
  scratch.clear();
  std::size_t done = 0;
  std::size_t count = 0;
  for (; at != std::basic_string<Char>::npos; at = text.find(from, done)) {
    scratch.append(text, done, at - done);
    scratch.append(to);
    done = at + from.size();
    ++count;
  }
  scratch.append(text, done);
  text.swap(scratch);
  return count;
}

template <typename Char>
std::size_t ReferenceReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                                std::basic_string_view<Char> to) {
  std::basic_string<Char> scratch;
  return ReferenceReplaceAll<Char>(text, from, to, scratch);
}

template <typename Char>
using TestPairs = std::vector<std::pair<std::basic_string<Char>, std::basic_string<Char>>>;

// The rules applied one after the other. counts, when given, gets how many occurrences each
// rule replaced.
template <typename Char>
std::basic_string<Char> ReferenceApply(std::basic_string<Char> text, const TestPairs<Char>& rules,
                                       std::vector<std::size_t>* counts = nullptr) {
  std::basic_string<Char> scratch;
  for (const auto& [from, to] : rules) {
    const std::size_t count = ReferenceReplaceAll<Char>(text, from, to, scratch);
    if (counts != nullptr) counts->push_back(count);
  }
  return text;
}

// How many occurrences each rule of the plain algorithm replaces.
template <typename Char>
std::vector<std::size_t> ReferenceCounts(std::basic_string<Char> text,
                                         const TestPairs<Char>& rules) {
  std::vector<std::size_t> counts;
  ReferenceApply<Char>(std::move(text), rules, &counts);
  return counts;
}

}  // namespace vornel::replacement::testing
