#include <gtest/gtest.h>

#include "converter/engine/dictionary_loader.h"

namespace vornel::converter {
namespace {

struct LineCase {
  std::string line;
  bool isPair;
  std::string key;
  std::string value;
};

TEST(DictionaryLine, SplitsCommentsAndEscapesAsTheConverterReadsThem) {
  const LineCase cases[] = {
      {"key value", true, "key", "value"},
      {"a b c", true, "a", "b c"},
      {"a b\tc", true, "a b", "c"},  // the TAB wins wherever it stands
      {"\tvalue", true, "", "value"},
      {"key\t", true, "key", ""},
      {"k\ta\\tb", true, "k", "a\tb"},
      {"k\tline\\nbreak", true, "k", "line\r\nbreak"},
      {"k\t\\s\\b\\'\\\"", true, "k", " \b'\""},
      // The cut stays at index 4 although "\s" made the line one character shorter.
      {"a\\sb\tc", true, "a b\t", ""},
      {"#x y", false, "", ""},
      {";x y", false, "", ""},
      {"'x y", false, "", ""},
      {"\\'x y", true, "'x ", ""},  // not a comment; the cut stays at index 3
      {" #x y", true, "", "#x y"},
      {"", false, "", ""},
      {"novalue", false, "", ""},
      // Each sequence is replaced left to right without rescanning what was put in.
      {"k\t\\\\n", true, "k", "\\\r\n"},
      {"k\t\\\\s", true, "k", "\\ "},
      // Characters, not bytes: multi-byte text before and after the cut stays whole.
      {"あ\\sい\tう", true, "あ い\t", ""},
      {"かな\tカナ", true, "かな", "カナ"},
      {"漢\\n字\tkanji", true, "漢\r\n字", "kanji"},
  };
  for (const auto& c : cases) {
    const DictionaryLine parsed = ParseDictionaryLine(c.line);
    EXPECT_EQ(parsed.isPair, c.isPair) << c.line;
    EXPECT_EQ(parsed.key, c.key) << c.line;
    EXPECT_EQ(parsed.value, c.value) << c.line;
  }
}

}  // namespace
}  // namespace vornel::converter
