/*
 * Builds benchmark dictionaries. Present keys are drawn from vocabulary words the generated text
 * used, and absent keys are made in batches and filtered against the text until enough remain. All
 * keys are then shuffled and given katakana values, and FormatDictionaryFile writes the pairs out.
 * UseCounts must come from the Generate call that made text.
 */
#include "bench/benchmark_dictionary.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>

namespace vornel::bench {
namespace {

// Removes from candidates every string that occurs in text: one pass over the text per
// distinct candidate length, looking each window up in a hash set.
void DropOccurring(const std::string& text, std::vector<std::string>& candidates) {
  std::map<std::size_t, std::unordered_set<std::string_view>> byLength;
  for (const std::string& candidate : candidates) byLength[candidate.size()].insert(candidate);
  std::unordered_set<std::string_view> occurring;
  for (auto& [length, keys] : byLength) {
    for (std::size_t at = 0; at + length <= text.size(); ++at) {
      // Windows start only on UTF-8 lead bytes, so a match never begins in the middle of a
      // character; a continuation byte such as 0x83 (10xxxxxx) is skipped.
      if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
      const std::string_view window(text.data() + at, length);
      if (keys.count(window) != 0) occurring.insert(window);
    }
  }
  std::erase_if(candidates, [&](const std::string& s) { return occurring.count(s) != 0; });
}

}  // namespace

KeyValuePairs MakeBenchmarkDictionary(const JapaneseTextGenerator& generator,
                                      const std::string& text, std::size_t pairs,
                                      double presentFraction, std::uint64_t seed) {
  DeterministicRandom random(seed);
  const auto& words = generator.Vocabulary();
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (generator.UseCounts()[i] > 0) used.push_back(i);
  }
  // Rounded to the nearest count: 5000 pairs at 0.05 gives 250.5, which truncates to 250.
  const auto present = static_cast<std::size_t>(static_cast<double>(pairs) * presentFraction + 0.5);
  std::vector<std::string> keys;
  // Drawn with replacement, so a word may appear as several keys.
  for (std::size_t i = 0; i < present && !used.empty(); ++i) {
    keys.push_back(words[used[random.Below(used.size())]]);
  }
  // With 5000 pairs and 250 present, absent is 4750, split into 2375 near misses and 2375
  // strangers.
  const std::size_t absent = pairs - keys.size();
  std::vector<std::string> nearMisses;
  std::vector<std::string> strangers;
  while (nearMisses.size() < absent / 2 || strangers.size() < absent - absent / 2) {
    std::vector<std::string> nearCandidates;
    std::vector<std::string> strangerCandidates;
    // Each round makes half the absent count plus 16 candidates of each kind, since some are
    // dropped for occurring; rounds repeat until both quotas are filled.
    for (std::size_t i = 0; i < absent / 2 + 16; ++i) {
      std::string word = words[used[random.Below(used.size())]];
      const std::size_t extra = random.Between(1, 2);
      for (std::size_t e = 0; e < extra; ++e) word += generator.RandomCharacter(random);
      nearCandidates.push_back(std::move(word));
      strangerCandidates.push_back(generator.RandomKanjiWord(random, random.Between(2, 4)));
    }
    DropOccurring(text, nearCandidates);
    DropOccurring(text, strangerCandidates);
    for (std::string& candidate : nearCandidates) {
      if (nearMisses.size() < absent / 2) nearMisses.push_back(std::move(candidate));
    }
    for (std::string& candidate : strangerCandidates) {
      if (strangers.size() < absent - absent / 2) strangers.push_back(std::move(candidate));
    }
  }
  keys.insert(keys.end(), nearMisses.begin(), nearMisses.end());
  keys.insert(keys.end(), strangers.begin(), strangers.end());
  // Fisher–Yates shuffle driven by the seeded generator, so the same seed gives the same order.
  for (std::size_t i = keys.size(); i > 1; --i) std::swap(keys[i - 1], keys[random.Below(i)]);

  KeyValuePairs result;
  for (std::string& key : keys) {
    // Values are katakana words of 2 to 6 characters.
    result.emplace_back(std::move(key), generator.RandomKatakanaWord(random, random.Between(2, 6)));
  }
  return result;
}

std::string FormatDictionaryFile(const KeyValuePairs& pairs) {
  std::string file;
  for (const auto& [key, value] : pairs) {
    file += key;
    file += '\t';
    file += value;
    file += "\r\n";
  }
  return file;
}

}  // namespace vornel::bench
