#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/deterministic_random.h"

namespace vornel::bench {

// Makes Japanese-like UTF-8 text for benchmarks: words of kanji (with kana endings), katakana,
// hiragana and ASCII, drawn with a Zipf-like skew (a few particles and words are very common,
// most are rare), with punctuation, in CR LF lines of 20 to 80 characters. The same seed gives
// the same vocabulary and the same text; a longer text starts with the shorter one.
class JapaneseTextGenerator {
 public:
  explicit JapaneseTextGenerator(std::uint64_t seed, std::size_t vocabularySize = 20000);

  // Text of at least `bytes` bytes (whole lines). Counts how often each word is used.
  std::string Generate(std::size_t bytes);

  const std::vector<std::string>& Vocabulary() const { return words_; }
  // Uses of each word of Vocabulary() in the last generated text.
  const std::vector<std::size_t>& UseCounts() const { return useCounts_; }

  // A random word of kanji, katakana or ASCII that is not in the vocabulary's style of
  // common words: used for keys that should not occur.
  std::string RandomKanjiWord(DeterministicRandom& random, std::size_t characters) const;
  std::string RandomKatakanaWord(DeterministicRandom& random, std::size_t characters) const;
  // One character of the kinds the text uses (kanji, kana, ASCII letter).
  std::string RandomCharacter(DeterministicRandom& random) const;

 private:
  std::string MakeWord(DeterministicRandom& random);
  std::size_t DrawWordIndex(DeterministicRandom& random) const;

  std::uint64_t seed_;
  std::vector<char32_t> kanji_;
  std::vector<std::string> words_;
  std::vector<std::size_t> wordCharacters_;
  std::vector<bool> isAscii_;
  std::vector<double> cumulativeWeight_;
  std::vector<std::size_t> useCounts_;
};

}  // namespace vornel::bench
