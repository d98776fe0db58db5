/*
 * Builds a fixed vocabulary from the seed: 2500 distinct kanji, the particles first, then random
 * words up to vocabularySize, each with its character count, ASCII flag and running sum of 1/rank
 * weights. Generate draws words by rank with a fresh generator derived from seed_, so calls repeat
 * the same sequence. It also records the use counts that MakeBenchmarkDictionary reads.
 */
#include "bench/japanese_text_generator.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vornel::bench {

using platform::AppendUtf8;
namespace {

constexpr std::size_t kKanjiPoolSize = 2500;
constexpr char32_t kFirstKanji = 0x4E00;
constexpr char32_t kLastKanji = 0x9FA5;
constexpr char32_t kFirstHiragana = 0x3041;
constexpr char32_t kLastHiragana = 0x3093;
constexpr char32_t kFirstKatakana = 0x30A1;
constexpr char32_t kLastKatakana = 0x30F6;

// The most common words of any Japanese text lead the frequency ranking.
const char* const kParticles[] = {
    "の",   "に", "は",   "を",   "た", "が",   "で",     "て", "と", "し",   "れ",   "さ",  "ある",
    "いる", "も", "する", "から", "な", "こと", "として", "い", "や", "れる", "など", "なっ"};
const char* const kPunctuation[] = {"、", "、", "、", "「", "」", "・", "（", "）", ",", "!"};

// The range is inclusive: 0x3041 to 0x3093 gives 83 possible code points.
char32_t Between(DeterministicRandom& random, char32_t first, char32_t last) {
  return static_cast<char32_t>(first + random.Below(last - first + 1));
}

// Counts UTF-8 lead bytes, that is characters; "の" is 3 bytes but counts as 1.
std::size_t CountCharacters(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

JapaneseTextGenerator::JapaneseTextGenerator(std::uint64_t seed, std::size_t vocabularySize)
    : seed_(seed) {
  DeterministicRandom random(seed);
  std::unordered_set<char32_t> chosen;
  // Draws until there are 2500 distinct kanji out of the 20,902 in the range.
  while (kanji_.size() < kKanjiPoolSize) {
    const char32_t c = Between(random, kFirstKanji, kLastKanji);
    if (chosen.insert(c).second) kanji_.push_back(c);
  }
  std::unordered_set<std::string> seen;
  for (const char* particle : kParticles) {
    words_.emplace_back(particle);
    seen.insert(particle);
  }
  // Words already seen, particles included, are drawn again; a vocabularySize below 25 leaves just
  // the particles.
  while (words_.size() < vocabularySize) {
    std::string word = MakeWord(random);
    if (seen.insert(word).second) words_.push_back(std::move(word));
  }
  double total = 0;
  for (std::size_t rank = 0; rank < words_.size(); ++rank) {
    wordCharacters_.push_back(CountCharacters(words_[rank]));
    isAscii_.push_back(static_cast<unsigned char>(words_[rank][0]) < 0x80);
    // An exponent of 1 gives weight 1/rank, so the first particle is twice as likely as the second
    // and ten times as likely as the tenth.
    total += 1.0 / std::pow(static_cast<double>(rank + 1), 1.0);
    cumulativeWeight_.push_back(total);
  }
  useCounts_.assign(words_.size(), 0);
}

std::string JapaneseTextGenerator::MakeWord(DeterministicRandom& random) {
  std::string word;
  // Shares: 50% kanji with 0 to 2 hiragana, 20% katakana, 15% hiragana, 15% ASCII.
  const std::size_t kind = random.Below(100);
  if (kind < 50) {
    const std::size_t kanjiCount = random.Between(1, 3);
    for (std::size_t i = 0; i < kanjiCount; ++i)
      AppendUtf8(word, kanji_[random.Below(kanji_.size())]);
    const std::size_t ending = random.Below(3);
    for (std::size_t i = 0; i < ending; ++i)
      AppendUtf8(word, Between(random, kFirstHiragana, kLastHiragana));
  } else if (kind < 70) {
    word = RandomKatakanaWord(random, random.Between(2, 6));
  } else if (kind < 85) {
    const std::size_t length = random.Between(1, 4);
    for (std::size_t i = 0; i < length; ++i)
      AppendUtf8(word, Between(random, kFirstHiragana, kLastHiragana));
  } else {
    const std::size_t length = random.Between(2, 10);
    for (std::size_t i = 0; i < length; ++i) word += static_cast<char>('a' + random.Below(26));
    if (random.Below(4) == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (random.Below(8) == 0) word += static_cast<char>('0' + random.Below(10));
  }
  return word;
}

std::string JapaneseTextGenerator::RandomKanjiWord(DeterministicRandom& random,
                                                   std::size_t characters) const {
  std::string word;
  for (std::size_t i = 0; i < characters; ++i)
    AppendUtf8(word, kanji_[random.Below(kanji_.size())]);
  return word;
}

std::string JapaneseTextGenerator::RandomKatakanaWord(DeterministicRandom& random,
                                                      std::size_t characters) const {
  std::string word;
  for (std::size_t i = 0; i < characters; ++i)
    AppendUtf8(word, Between(random, kFirstKatakana, kLastKatakana));
  return word;
}

std::string JapaneseTextGenerator::RandomCharacter(DeterministicRandom& random) const {
  std::string out;
  const std::size_t kind = random.Below(10);
  if (kind < 5) {
    AppendUtf8(out, kanji_[random.Below(kanji_.size())]);
  } else if (kind < 7) {
    AppendUtf8(out, Between(random, kFirstHiragana, kLastHiragana));
  } else if (kind < 9) {
    AppendUtf8(out, Between(random, kFirstKatakana, kLastKatakana));
  } else {
    out += static_cast<char>('a' + random.Below(26));
  }
  return out;
}

std::size_t JapaneseTextGenerator::DrawWordIndex(DeterministicRandom& random) const {
  // u lies in [0, total), and upper_bound finds the first rank whose running sum exceeds u; min
  // keeps the index in range if u lands at the very end.
  const double u = random.Unit() * cumulativeWeight_.back();
  const auto it = std::upper_bound(cumulativeWeight_.begin(), cumulativeWeight_.end(), u);
  return std::min(static_cast<std::size_t>(it - cumulativeWeight_.begin()), words_.size() - 1);
}

std::string JapaneseTextGenerator::Generate(std::size_t bytes) {
  // A new generator each call, so a longer request repeats a shorter one and only adds lines after
  // it.
  DeterministicRandom random(seed_ ^ 0x5DEECE66DULL);
  useCounts_.assign(words_.size(), 0);
  std::string text;
  text.reserve(bytes + 512);
  while (text.size() < bytes) {
    const std::size_t target = random.Between(20, 80);
    std::size_t characters = 0;
    // Room is kept for the full stop that ends every line.
    while (true) {
      const std::size_t index = DrawWordIndex(random);
      // ASCII words count two extra characters for the spaces around them.
      const std::size_t length = wordCharacters_[index] + (isAscii_[index] ? 2 : 0);
      // A line ends once the next word would pass its target, but never before 20 characters; a
      // word that would pass 80 is skipped and another is drawn. The +1 keeps room for the full
      // stop.
      if (characters + length + 1 > target && characters >= 20) break;
      if (characters + length + 1 > 80) continue;
      if (isAscii_[index]) text += ' ';
      text += words_[index];
      if (isAscii_[index]) text += ' ';
      characters += length;
      ++useCounts_[index];
      // About one word in twelve is followed by punctuation, and only while it still fits under
      // the target.
      if (random.Below(12) == 0 && characters + 2 <= target) {
        text += kPunctuation[random.Below(std::size(kPunctuation))];
        ++characters;
      }
    }
    text += "。\r\n";
  }
  return text;
}

}  // namespace vornel::bench
