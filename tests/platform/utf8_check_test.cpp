/*
 * Checks FirstInvalidUtf8 and every check path this machine can use against ReferenceFirstInvalid,
 * a one-character-at-a-time reading of the well-formed UTF-8 range table. Texts come from seeded
 * random mixes of valid characters and boundary bytes, from one long valid text with single bytes
 * replaced or cut at every length, and from fixed cases for Utf8CharLength.
 * FirstInvalidOnEveryPath compares each usable path with the default and hands the default's
 * answer to be compared with the reference.
 */
#include "platform/utf8_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

namespace vornel::platform {
namespace {

// Well-formed UTF-8 as the table of byte ranges describes it, one character at a time.
std::size_t ReferenceFirstInvalid(std::string_view s) {
  // Past the end it returns -1, which no range accepts, so a character cut off at the end fails
  // instead of reading out of bounds.
  const auto at = [&](std::size_t k) -> int {
    return k < s.size() ? static_cast<unsigned char>(s[k]) : -1;
  };
  const auto in = [](int byte, int low, int high) { return byte >= low && byte <= high; };
  std::size_t i = 0;
  while (i < s.size()) {
    const int b0 = at(i), b1 = at(i + 1), b2 = at(i + 2), b3 = at(i + 3);
    std::size_t length = 0;
    if (b0 <= 0x7F) {
      length = 1;
    } else if (in(b0, 0xC2, 0xDF) && in(b1, 0x80, 0xBF)) {
      length = 2;
    } else if (((b0 == 0xE0 && in(b1, 0xA0, 0xBF)) || (in(b0, 0xE1, 0xEC) && in(b1, 0x80, 0xBF)) ||
                (b0 == 0xED && in(b1, 0x80, 0x9F)) || (in(b0, 0xEE, 0xEF) && in(b1, 0x80, 0xBF))) &&
               in(b2, 0x80, 0xBF)) {
      length = 3;
    } else if (((b0 == 0xF0 && in(b1, 0x90, 0xBF)) || (in(b0, 0xF1, 0xF3) && in(b1, 0x80, 0xBF)) ||
                (b0 == 0xF4 && in(b1, 0x80, 0x8F))) &&
               in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF)) {
      length = 4;
    }
    // Returns where the failing character starts, not the failing byte within it: "\xE3\x81" gives
    // 0.
    if (length == 0) return i;
    i += length;
  }
  // Only a text that is valid to its end gives npos.
  return std::string_view::npos;
}

// Mostly valid text (ASCII, Japanese, other lengths) with bytes that sit on the edges of the
// valid ranges mixed in now and then.
std::string RandomText(std::mt19937& random, std::size_t pieces, int faultPercent) {
  // Characters of every length from one to four bytes, several at the first or last code of their
  // range.
  static const std::string_view kValid[] = {"a",
                                            "\r\n",
                                            "Z9 ",
                                            "\xC2\xA9",
                                            "\xDF\xBF",
                                            "\xE3\x81\x82",
                                            "\xE6\xBC\xA2",
                                            "\xE0\xA0\x80",
                                            "\xED\x9F\xBF",
                                            "\xEF\xBF\xBF",
                                            "\xF0\x90\x80\x80",
                                            "\xF4\x8F\xBF\xBF",
                                            "\xF3\xBF\xBF\xBF"};
  // Single bytes on range boundaries, added alone so they start or break sequences at random
  // places.
  static const unsigned char kEdges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                         0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF,
                                         0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
  std::uniform_int_distribution<std::size_t> pickValid(0, std::size(kValid) - 1);
  std::uniform_int_distribution<std::size_t> pickEdge(0, std::size(kEdges) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string text;
  for (std::size_t k = 0; k < pieces; ++k) {
    // faultPercent is the chance per piece of a boundary byte instead of a valid piece; 0 gives
    // valid text.
    if (percent(random) < faultPercent) {
      text += static_cast<char>(kEdges[pickEdge(random)]);
    } else {
      text += kValid[pickValid(random)];
    }
  }
  return text;
}

// The check on every path this machine can run, and the default; each must agree.
std::size_t FirstInvalidOnEveryPath(std::string_view text) {
  const std::size_t chosen = FirstInvalidUtf8(text);
  // A path this processor cannot run is skipped, not failed.
  for (Utf8CheckPath path : {Utf8CheckPath::Plain, Utf8CheckPath::Avx2}) {
    if (!CanUse(path)) continue;
    const std::size_t found = FirstInvalidUtf8On(path, text);
    EXPECT_EQ(found, chosen) << "path " << static_cast<int>(path);
  }
  return chosen;
}

TEST(Utf8Check, AgreesWithTheByteRangeTableOnRandomTexts) {
  // Prints a note so that a run without the AVX2 path shows it.
  if (!CanUse(Utf8CheckPath::Avx2)) std::cout << "no AVX2 here: its path is not tested\n";
  // A fixed seed makes every round repeat, so a failing round number can be rerun.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pieces(0, 120);
  for (int round = 0; round < 20000; ++round) {
    // round % 4 gives 0 for 0 percent, 1 for 1 percent, and 2 or 3 for 20 percent, so half the
    // rounds are heavily faulted.
    const int faultPercent = round % 4 == 0 ? 0 : (round % 4 == 1 ? 1 : 20);
    const std::string text = RandomText(random, pieces(random), faultPercent);
    ASSERT_EQ(FirstInvalidOnEveryPath(text), ReferenceFirstInvalid(text)) << "round " << round;
  }
}

TEST(Utf8Check, FindsEveryFaultAtEveryPlaceOfALongText) {
  std::mt19937 random(7);
  const std::string valid = RandomText(random, 200, 0);
  ASSERT_EQ(FirstInvalidOnEveryPath(valid), std::string_view::npos);
  // Each bad byte replaces one byte at every position in turn, so a fault falls at every offset
  // within the blocks a path checks.
  for (int bad : {0x80, 0xBF, 0xC0, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF}) {
    for (std::size_t at = 0; at < valid.size(); ++at) {
      std::string text = valid;
      text[at] = static_cast<char>(bad);
      ASSERT_EQ(FirstInvalidOnEveryPath(text), ReferenceFirstInvalid(text))
          << "byte " << bad << " at " << at;
    }
  }
  // Cut off anywhere, possibly in the middle of a character.
  for (std::size_t length = 0; length <= valid.size(); ++length) {
    // Cutting at every length includes cuts inside a multi-byte character.
    const std::string_view text = std::string_view(valid).substr(0, length);
    ASSERT_EQ(FirstInvalidOnEveryPath(text), ReferenceFirstInvalid(text)) << "length " << length;
  }
}

TEST(Utf8Check, CharacterLengthsAtTheEdgesOfTheValidRanges) {
  const struct {
    std::string_view bytes;
    std::size_t length;
  } cases[] = {
      {"a", 1},
      {"\xC2\x80", 2},
      {"\xC1\xBF", 0},
      {"\xE0\xA0\x80", 3},
      {"\xE0\x9F\xBF", 0},
      {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", 0},
      {"\xF4\x8F\xBF\xBF", 4},
      {"\xF4\x90\x80\x80", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      {"\xE3\x81", 0},
      {"\x80", 0},
  };
  // Utf8CharLength gives 0 for an invalid start: "\xE0\x9F\xBF" gives 0 because E0 needs a second
  // byte of A0 or more.
  for (const auto& [bytes, length] : cases) EXPECT_EQ(Utf8CharLength(bytes, 0), length) << bytes;
}

}  // namespace
}  // namespace vornel::platform
