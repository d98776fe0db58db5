#include "replacement/substring_search.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::replacement {
namespace {

// Every needle length and start against the standard search, on every path this machine can
// run, on texts over a few units so
// that partial matches abound, and long enough for every width of the wide scans.
template <typename Char>
void ExpectSameAsStandardFind(std::basic_string_view<Char> alphabet, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> textLength(0, 150);
  std::uniform_int_distribution<std::size_t> needleLength(1, 9);
  for (int round = 0; round < 4000; ++round) {
    std::basic_string<Char> text(textLength(random), Char());
    for (Char& unit : text) unit = alphabet[pick(random)];
    std::basic_string<Char> needle(needleLength(random), Char());
    for (Char& unit : needle) unit = alphabet[pick(random)];
    // Often a piece of the text itself, so that there is something to find.
    if (round % 2 == 0 && text.size() >= needle.size()) {
      needle = text.substr(
          std::uniform_int_distribution<std::size_t>(0, text.size() - needle.size())(random),
          needle.size());
    }
    const std::basic_string_view<Char> haystack(text);
    for (std::size_t from = 0; from <= text.size() + 1; from += 1 + from / 8) {
      const std::size_t expected = haystack.find(needle, from);
      ASSERT_EQ(FindUnits(haystack, needle, from), expected) << "round " << round;
      for (SearchPath path : {SearchPath::Plain, SearchPath::Sse2, SearchPath::Avx2}) {
        if (!CanUse(path)) continue;
        ASSERT_EQ(FindUnitsOn(path, haystack, needle, from), expected)
            << "round " << round << " from " << from << " path " << static_cast<int>(path);
      }
    }
    // All occurrences, as a replace-all takes them: each after the end of the one before.
    std::vector<std::size_t> all;
    for (std::size_t at = haystack.find(needle); at != haystack.npos;
         at = haystack.find(needle, at + needle.size())) {
      all.push_back(at);
    }
    std::vector<std::size_t> found;
    FindAllUnits(haystack, needle, found);
    ASSERT_EQ(found, all) << "round " << round;
    for (SearchPath path : {SearchPath::Plain, SearchPath::Sse2, SearchPath::Avx2}) {
      if (!CanUse(path)) continue;
      found.clear();
      FindAllUnitsOn(path, haystack, needle, found);
      ASSERT_EQ(found, all) << "round " << round << " path " << static_cast<int>(path);
    }
  }
}

TEST(FindUnits, EveryPathAgreesWithTheStandardSearch) {
  // A machine without AVX2 runs the other paths; say so rather than pass in silence.
  if (!CanUse(SearchPath::Avx2)) std::cout << "no AVX2 here: its path is not tested\n";
  ExpectSameAsStandardFind<char>("ab\xE3\x81\x82", 1);
  ExpectSameAsStandardFind<char>("aab", 2);
  ExpectSameAsStandardFind<char16_t>(u"ab\u3042\xD83D", 3);
}

}  // namespace
}  // namespace vornel::replacement
