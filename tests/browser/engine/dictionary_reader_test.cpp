/*
 * Tests the dictionary reader. SplitDictionaryLines handles line breaks, ParseDictionaryLine
 * splits key from value and recognises comments, and ReadDictionary fills Pairs from a file in a
 * chosen encoding. ReadDictionary's failures name the line or byte and the path, and its hook
 * decides after each pair whether to continue. Only one ReadDictionary may run at a time.
 */
#include "browser/engine/dictionary_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"
#include "tests/support/temporary_folder.h"

namespace vornel::browser {
namespace {

using platform::Utf16ToUtf8;
using test_support::TemporaryFolder;
using Kind = DictionaryLine::Kind;

// UTF-8 with its flag set; the code-page test expects CP932 bytes to decode under this setting as
// well.
const platform::TextEncoding kUtf8WithFallback{platform::CodePage::Utf8, true};

// A hook that always lets reading continue.
bool KeepReading() {
  return true;
}

// "\r\n" counts as one break while "\r\r" and "\n\r" count as two; a single final break adds no
// empty line, and empty text has no lines.
TEST(SplitDictionaryLines, EndsLinesAtCrLfCrOrLf) {
  const struct {
    std::u16string text;
    std::vector<std::u16string_view> lines;
  } cases[] = {
      {u"a b\r\nc\nd\re f", {u"a b", u"c", u"d", u"e f"}},
      {u"a b\nc d\n", {u"a b", u"c d"}},
      {u"a b\r", {u"a b"}},
      {u"a b\r\n", {u"a b"}},
      {u"a b\n", {u"a b"}},
      {u"a b\r\r", {u"a b", u""}},
      {u"a b\n\n", {u"a b", u""}},
      {u"a b\r\n\r\n", {u"a b", u""}},
      {u"a b\n\r", {u"a b", u""}},
      {u"\n", {u""}},
      {u"", {}},
      {u"\r\na", {u"", u"a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitDictionaryLines(c.text), c.lines) << Utf16ToUtf8(c.text);
  }
}

// A space anywhere beats an earlier tab, so "a\tb c" splits after "a\tb". U+3000 counts as a space
// and U+00A0 does not. A comment sign counts only in the first column, and backslash sequences
// stay as written.
TEST(ParseDictionaryLine, SplitsAtTheFirstSpaceElseTheFirstTab) {
  const struct {
    std::u16string line;
    Kind kind;
    std::u16string key, value;
  } cases[] = {
      {u"a\tb c", Kind::Pair, u"a\tb", u"c"},
      {u"a\tb", Kind::Pair, u"a", u"b"},
      {u"a b c", Kind::Pair, u"a", u"b c"},
      {u"a b\tc", Kind::Pair, u"a", u"b\tc"},
      {u"\tb", Kind::Pair, u"", u"b"},
      {u"a ", Kind::Pair, u"a", u""},
      {u" #x y", Kind::Pair, u"", u"#x y"},
      {u"日本\u3000にほん", Kind::Pair, u"日本", u"にほん"},
      {u"a\tb\u3000c", Kind::Pair, u"a\tb", u"c"},
      {u"k v\\n", Kind::Pair, u"k", u"v\\n"},
      {u"a\\sb\tc", Kind::Pair, u"a\\sb", u"c"},
      {u"#a b", Kind::Comment, u"", u""},
      {u";a b", Kind::Comment, u"", u""},
      {u"'a b", Kind::Comment, u"", u""},
      {u"abc", Kind::NoSeparator, u"", u""},
      {u"", Kind::NoSeparator, u"", u""},
      {u"a\u00A0b", Kind::NoSeparator, u"", u""},
      {u"a\nb", Kind::NoSeparator, u"", u""},
  };
  for (const auto& c : cases) {
    const DictionaryLine parsed = ParseDictionaryLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << Utf16ToUtf8(c.line);
    EXPECT_EQ(Utf16ToUtf8(parsed.key), Utf16ToUtf8(c.key)) << Utf16ToUtf8(c.line);
    EXPECT_EQ(Utf16ToUtf8(parsed.value), Utf16ToUtf8(c.value)) << Utf16ToUtf8(c.line);
  }
}

// The preset Count of 7 is replaced. The comment lines never call the hook, so three pairs mean
// three calls. A lone "\r" ends the k2 line, and the trailing space of "v 3 " survives.
TEST(ReadDictionary, ReadsPairLinesInOrderAndCallsTheHookAfterEachPairOnly) {
  TemporaryFolder folder;
  const auto file =
      folder.Write("d.dic", "# comment\r\nk1 v1\r\nk2\tv2\rk3 v 3 \\n\n; last comment\n");
  Pairs pairs;
  pairs.Count = 7;
  int hookCalls = 0;
  const auto failure = ReadDictionary(
      file, pairs, [&] { return ++hookCalls, true; }, kUtf8WithFallback);
  ASSERT_FALSE(failure) << failure->reason;
  ASSERT_EQ(pairs.Count, 3);
  EXPECT_EQ(hookCalls, 3);
  EXPECT_EQ(pairs.Keys[1], u"k2");
  EXPECT_EQ(pairs.Values[1], u"v2");
  EXPECT_EQ(pairs.Keys[2], u"k3");
  EXPECT_EQ(pairs.Values[2], u"v 3 \\n");
  // Cut to Count + 1 before each line: the trailing comment leaves one spare entry.
  EXPECT_EQ(pairs.Keys.size(), 4u);
}

// An empty line that is not the final break has no separator and fails too: in "a b\r\nc d\r\r"
// the empty third line is named, and both pairs before it are kept.
TEST(ReadDictionary, FailsAtALineWithoutSeparatorKeepingThePairsBeforeIt) {
  TemporaryFolder folder;
  const struct {
    const char* bytes;
    std::int32_t count;
    const char* line;  // the line the reason names
  } cases[] = {
      {"a b\r\n\r\nc d\r\n", 1, "2 行目"}, {"a b\r\nc d\r\n\r\n", 2, "3 行目"},
      {"a b\r\nc d\r\r", 2, "3 行目"},     {"a b\r\nabc\r\nc d", 1, "2 行目"},
      {"a\nb\r\n", 0, "1 行目"},           {"a b\nc d\n\n", 2, "3 行目"},
  };
  for (const auto& c : cases) {
    const auto file = folder.Write("d.dic", c.bytes);
    Pairs pairs;
    const auto failure = ReadDictionary(file, pairs, KeepReading, kUtf8WithFallback);
    ASSERT_TRUE(failure) << c.bytes;
    EXPECT_EQ(pairs.Count, c.count) << c.bytes;
    EXPECT_NE(failure->reason.find(c.line), std::string::npos) << failure->reason;
    EXPECT_NE(failure->reason.find(file.string()), std::string::npos) << failure->reason;
  }
}

// The preset Count of 5 is replaced, even where the file holds no pairs at all.
TEST(ReadDictionary, AcceptsASingleFinalLineBreakAnEmptyFileAndCommentsOnly) {
  TemporaryFolder folder;
  const struct {
    const char* bytes;
    std::int32_t count;
  } cases[] = {{"a b\r\nc d\r\n", 2}, {"a b\r\nc d\r", 2}, {"", 0}, {"#x\r\n;y\r\n'z", 0}};
  for (const auto& c : cases) {
    const auto file = folder.Write("d.dic", c.bytes);
    Pairs pairs;
    pairs.Count = 5;
    EXPECT_FALSE(ReadDictionary(file, pairs, KeepReading, kUtf8WithFallback)) << c.bytes;
    EXPECT_EQ(pairs.Count, c.count) << c.bytes;
  }
}

TEST(ReadDictionary, FailsOnAFileThatCannotBeOpenedWithCountAtZero) {
  TemporaryFolder folder;
  // A missing file and a folder both fail to open.
  const auto cases = {folder.path() / "missing.dic", folder.path()};
  for (const auto& path : cases) {
    Pairs pairs;
    pairs.Count = 3;
    const auto failure = ReadDictionary(path, pairs, KeepReading, kUtf8WithFallback);
    ASSERT_TRUE(failure) << path;
    EXPECT_EQ(pairs.Count, 0);
    EXPECT_NE(failure->reason.find(path.string()), std::string::npos) << failure->reason;
  }
}

TEST(ReadDictionary, DecodesTheJapaneseCodePage) {
  TemporaryFolder folder;
  // "日本 にほん" and "表\u3000ひょう" in CP932; the second byte of 表 is a backslash.
  const auto file = folder.Write(
      "d.dic",
      "\x93\xfa\x96\x7b \x82\xc9\x82\xd9\x82\xf1\r\n\x95\x5c\x81\x40\x82\xd0\x82\xe5\x82\xa4");
  for (const auto& encoding :
       {kUtf8WithFallback, platform::TextEncoding::Exactly(platform::CodePage::Cp932)}) {
    Pairs pairs;
    ASSERT_FALSE(ReadDictionary(file, pairs, KeepReading, encoding));
    ASSERT_EQ(pairs.Count, 2);
    EXPECT_EQ(pairs.Keys[0], u"日本");
    EXPECT_EQ(pairs.Values[0], u"にほん");
    EXPECT_EQ(pairs.Keys[1], u"表");
    EXPECT_EQ(pairs.Values[1], u"ひょう");
  }
}

// With an exact encoding there is no fallback. "a b\r\n" takes five bytes, so the first
// undecodable byte is the sixth.
TEST(ReadDictionary, FailsOnBytesThatAreNotTextOfTheCodePage) {
  TemporaryFolder folder;
  const auto file = folder.Write("d.dic", "a b\r\n\xff\xfe c\r\n");
  Pairs pairs;
  const auto failure = ReadDictionary(file, pairs, KeepReading,
                                      platform::TextEncoding::Exactly(platform::CodePage::Utf8));
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->reason.find("6 バイト目"), std::string::npos)
      << failure->reason;  // counted from 1
}

// A 40000-unit key and 40001 pairs both exceed what a signed 16-bit count holds.
TEST(ReadDictionary, HasNoSixteenBitLimits) {
  TemporaryFolder folder;
  std::string bytes = std::string(40000, 'x') + " far\r\n";
  for (int i = 0; i < 40000; ++i) bytes += "k" + std::to_string(i) + " v\r\n";
  const auto file = folder.Write("d.dic", bytes);
  Pairs pairs;
  ASSERT_FALSE(ReadDictionary(file, pairs, KeepReading, kUtf8WithFallback));
  ASSERT_EQ(pairs.Count, 40001);
  EXPECT_EQ(pairs.Keys[0].size(), 40000u);
  EXPECT_EQ(pairs.Values[0], u"far");
  EXPECT_EQ(pairs.Keys[40000], u"k39999");
}

TEST(ReadDictionary, ASecondReadingWhileOneRunsFailsAndLeavesTheRunningOneAlone) {
  TemporaryFolder folder;
  const auto first = folder.Write("first.dic", "a 1\r\nb 2\r\nc 3\r\n");
  const auto second = folder.Write("second.dic", "x y\r\n");
  Pairs running, other;
  std::optional<ConvertFailure> otherFailure;
  const auto failure = ReadDictionary(
      first, running,
      [&] {
        // Starting a second reading from the hook of the first one fails at once and leaves other
        // empty.
        if (running.Count == 1) otherFailure = ReadDictionary(second, other, KeepReading);
        return true;
      },
      kUtf8WithFallback);
  EXPECT_FALSE(failure);
  EXPECT_EQ(running.Count, 3);
  EXPECT_EQ(running.Values[2], u"3");
  ASSERT_TRUE(otherFailure);
  EXPECT_EQ(other.Count, 0);
  // The slot is free again, after success and after failure alike.
  EXPECT_FALSE(ReadDictionary(second, other, KeepReading, kUtf8WithFallback));
  // A failed reading also frees the slot, so the reading after it succeeds.
  EXPECT_TRUE(ReadDictionary(folder.path() / "missing.dic", other, KeepReading));
  EXPECT_FALSE(ReadDictionary(second, other, KeepReading, kUtf8WithFallback));
}

TEST(ReadDictionary, StopsWhenTheHookSaysSoAndFreesTheSlot) {
  TemporaryFolder folder;
  const auto file = folder.Write("d.dic", "a 1\r\nb 2\r\nc 3\r\n");
  Pairs pairs;
  const auto failure = ReadDictionary(
      file, pairs, [&] { return pairs.Count < 2; }, kUtf8WithFallback);
  ASSERT_TRUE(failure);
  EXPECT_EQ(pairs.Count, 2);
  EXPECT_FALSE(ReadDictionary(file, pairs, KeepReading, kUtf8WithFallback));
  EXPECT_EQ(pairs.Count, 3);
}

}  // namespace
}  // namespace vornel::browser
