#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/japanese_text_generator.h"

namespace vornel::bench {

using KeyValuePairs = std::vector<std::pair<std::string, std::string>>;

// A dictionary of `pairs` pairs for `text` (made by `generator`): presentFraction of the keys
// are words that occur in the text; the rest do not occur, half of them near misses (an
// occurring word plus one or two characters) and half random kanji words. Values are katakana
// words. Pairs come in a shuffled order.
KeyValuePairs MakeBenchmarkDictionary(const JapaneseTextGenerator& generator,
                                      const std::string& text, std::size_t pairs,
                                      double presentFraction, std::uint64_t seed);

// The dictionary as a .dic file: one "key<TAB>value" line per pair, CR LF line breaks.
std::string FormatDictionaryFile(const KeyValuePairs& pairs);

}  // namespace vornel::bench
