/*
 * Checks how ParseCommandLine turns an argument list into CommandLineOptions, and how
 * NamesDictionaryFile tells a dictionary path from a dictionary name. Successful cases go through
 * ParseOrFail and compare the dictionaries, input files, encodings and flags it returns. The
 * rejected cases need no options value and an error message naming the offending argument. The
 * Dictionary helper builds the expected DictionaryChoice values, so each expectation lists
 * dictionary and order together.
 */
#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/dictionary_argument.h"

namespace vornel::cli {
namespace {

using platform::CodePage;
using ::testing::HasSubstr;

// Returns a default-constructed CommandLineOptions when parsing fails, so a test still runs its
// field checks and reports them beside the parse error rather than crashing on an empty optional.
CommandLineOptions ParseOrFail(const std::vector<std::string>& arguments) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
  return parsed.options.value_or(CommandLineOptions{});
}

// The order defaults to Forward, the value a dictionary gets when no order option is given.
DictionaryChoice Dictionary(std::string argument,
                            ConversionOrder order = ConversionOrder::Forward) {
  return {std::move(argument), order};
}

// "a.txt" is the dictionary here although it looks like a file, and "kana" is an input file,
// because only position decides. The "sjis" alias maps to CodePage::Cp932.
TEST(CommandLineTest, ReadsOptionsAndFilesInAnyOrder) {
  const CommandLineOptions options = ParseOrFail(
      {"a.txt", "--encoding", "sjis", "--selection-order", "--output=out.txt", "kana", "b.txt"});
  // The first argument that is not an option is the dictionary; the order applies to it
  // wherever it stands.
  EXPECT_EQ(options.command, Command::Convert);
  EXPECT_EQ(options.encoding, CodePage::Cp932);
  EXPECT_EQ(options.outputFile, "out.txt");
  EXPECT_EQ(options.dictionaries,
            (std::vector<DictionaryChoice>{Dictionary("a.txt", ConversionOrder::Selection)}));
  EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"kana", "b.txt"}));
}

// Encoding and output file are optionals, so "not given" stays distinguishable from any real
// value.
TEST(CommandLineTest, Defaults) {
  const CommandLineOptions options = ParseOrFail({"kana"});
  EXPECT_EQ(options.dictionaries, (std::vector<DictionaryChoice>{Dictionary("kana")}));
  EXPECT_FALSE(options.encoding.has_value());
  EXPECT_FALSE(options.outputFile.has_value());
  EXPECT_FALSE(options.inPlace);
  EXPECT_FALSE(options.stats);
  EXPECT_TRUE(options.inputFiles.empty());
}

// After "--", "--list" and "-x" are plain file names and "-" is a file too. A leading "--" also
// lets a dictionary argument begin with dashes.
TEST(CommandLineTest, DashIsAFileAndDoubleDashEndsOptions) {
  const CommandLineOptions options = ParseOrFail({"--reverse", "kana", "-", "--", "--list", "-x"});
  EXPECT_EQ(options.dictionaries.at(0).order, ConversionOrder::Reverse);
  EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"-", "--list", "-x"}));
  EXPECT_EQ(ParseOrFail({"--", "--odd.dic"}).dictionaries.at(0).argument, "--odd.dic");
}

// GNU conventions: short options, bundles, attached values, unambiguous prefixes.
TEST(CommandLineTest, ShortOptionsAndLongPrefixes) {
  // Each row gives the expected dictionaries, output file, in-place flag and input files for one
  // argument list.
  struct Case {
    std::vector<std::string> arguments;
    std::vector<DictionaryChoice> dictionaries;
    std::optional<std::string> output;
    bool inPlace;
    std::vector<std::string> files;
  };
  // "-rdkana" bundles -r with -d and its attached value "kana". "--in" is accepted as a prefix
  // that sets inPlace.
  const Case cases[] = {
      {{"-r", "kana", "a"}, {Dictionary("kana", ConversionOrder::Reverse)}, {}, false, {"a"}},
      {{"-ri", "kana", "a"}, {Dictionary("kana", ConversionOrder::Reverse)}, {}, true, {"a"}},
      {{"-o", "out", "kana"}, {Dictionary("kana")}, "out", false, {}},
      {{"-oout", "kana"}, {Dictionary("kana")}, "out", false, {}},
      {{"-rdkana", "a"}, {Dictionary("kana", ConversionOrder::Reverse)}, {}, false, {"a"}},
      {{"--rev", "--out=o", "kana"},
       {Dictionary("kana", ConversionOrder::Reverse)},
       "o",
       false,
       {}},
      {{"--sel", "kana"}, {Dictionary("kana", ConversionOrder::Selection)}, {}, false, {}},
      {{"--in", "kana", "a"}, {Dictionary("kana")}, {}, true, {"a"}},
      {{"--dictionary", "kana", "a"}, {Dictionary("kana")}, {}, false, {"a"}},
  };
  for (const Case& c : cases) {
    const CommandLineOptions options = ParseOrFail(c.arguments);
    EXPECT_EQ(options.dictionaries, c.dictionaries) << c.arguments.front();
    EXPECT_EQ(options.outputFile, c.output) << c.arguments.front();
    EXPECT_EQ(options.inPlace, c.inPlace) << c.arguments.front();
    EXPECT_EQ(options.inputFiles, c.files) << c.arguments.front();
  }
  // Short forms of the standalone commands and of -e, with the value separate or attached.
  EXPECT_EQ(ParseOrFail({"-l"}).command, Command::List);
  EXPECT_EQ(ParseOrFail({"-h"}).command, Command::ShowHelp);
  EXPECT_EQ(ParseOrFail({"-V"}).command, Command::ShowVersion);
  EXPECT_EQ(ParseOrFail({"-e", "euc-jp", "k"}).encoding, CodePage::EucJp);
  EXPECT_EQ(ParseOrFail({"-eeuc-jp", "k"}).encoding, CodePage::EucJp);
}

// With -d every other argument is a file, and an order option applies to the -d after it.
TEST(CommandLineTest, ChainsOfDictionaries) {
  // An order option persists: -r makes both b and c Reverse until --forward resets d. "x.txt"
  // between two -d options is still an input file.
  const CommandLineOptions options = ParseOrFail(
      {"-d", "a", "x.txt", "-r", "-d", "b", "--dictionary=c", "--forward", "-d", "d", "y.txt"});
  EXPECT_EQ(options.dictionaries, (std::vector<DictionaryChoice>{
                                      Dictionary("a"), Dictionary("b", ConversionOrder::Reverse),
                                      Dictionary("c", ConversionOrder::Reverse), Dictionary("d")}));
  EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"x.txt", "y.txt"}));
  // A single --selection-order given before both -d options applies to each of them.
  EXPECT_EQ(ParseOrFail({"--selection-order", "-d", "a", "-d", "b"}).dictionaries,
            (std::vector<DictionaryChoice>{Dictionary("a", ConversionOrder::Selection),
                                           Dictionary("b", ConversionOrder::Selection)}));
}

TEST(CommandLineTest, EncodingsForEachPart) {
  // -e fills only the general encoding; the from, to and dictionary encodings are kept in their
  // own fields. "--to-enc" is an accepted prefix.
  const CommandLineOptions options =
      ParseOrFail({"--from-encoding", "sjis", "--to-enc=euc-jp", "--dictionary-encoding=utf-8",
                   "-e", "cp932", "k"});
  EXPECT_EQ(options.fromEncoding, CodePage::Cp932);
  EXPECT_EQ(options.toEncoding, CodePage::EucJp);
  EXPECT_EQ(options.dictionaryEncoding, CodePage::Utf8);
  EXPECT_EQ(options.encoding, CodePage::Cp932);
}

// Under --check, "kana" is a dictionary rather than an input file, and each dictionary keeps the
// Forward order.
TEST(CommandLineTest, CheckTakesEveryArgumentAsADictionary) {
  const CommandLineOptions options =
      ParseOrFail({"--check", "--browser-rules", "a.dic", "kana", "--dictionary-encoding=cp932"});
  EXPECT_EQ(options.command, Command::Check);
  EXPECT_TRUE(options.browserRules);
  EXPECT_EQ(options.dictionaries,
            (std::vector<DictionaryChoice>{Dictionary("a.dic"), Dictionary("kana")}));
  EXPECT_EQ(options.dictionaryEncoding, CodePage::Cp932);
}

TEST(CommandLineTest, EncodingNames) {
  // Names match regardless of case ("UTF-8" and "utf-8"), and "shift_jis" and "sjis" both map to
  // Cp932.
  const std::pair<std::string, CodePage> cases[] = {
      {"utf-8", CodePage::Utf8},      {"UTF-8", CodePage::Utf8}, {"cp932", CodePage::Cp932},
      {"shift_jis", CodePage::Cp932}, {"sjis", CodePage::Cp932}, {"euc-jp", CodePage::EucJp},
  };
  for (const auto& [name, codePage] : cases) {
    // Both the separate-value form and the "=" form are checked for every name.
    EXPECT_EQ(ParseOrFail({"--encoding", name, "d"}).encoding, codePage) << name;
    EXPECT_EQ(ParseOrFail({"--encoding=" + name, "d"}).encoding, codePage) << name;
  }
}

TEST(CommandLineTest, StandaloneCommands) {
  EXPECT_EQ(ParseOrFail({"--list"}).command, Command::List);
  EXPECT_EQ(ParseOrFail({"--help"}).command, Command::ShowHelp);
  EXPECT_EQ(ParseOrFail({"--version"}).command, Command::ShowVersion);
}

TEST(CommandLineTest, ErrorsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  // Among the refusals are a repeated option, two conflicting orders, an empty "=" value, a
  // missing value at the end, and --list given with a dictionary. An ambiguous prefix names every
  // candidate, and -i with no file, or with "-", names --in-place.
  const Case cases[] = {
      {{}, "DICTIONARY"},
      {{"--output", "o.txt"}, "DICTIONARY"},
      {{"--unknown", "d"}, "--unknown"},
      {{"--reverse=yes", "d"}, "--reverse=yes"},
      {{"--reverse", "--reverse", "d"}, "--reverse"},
      {{"--selection-order", "--reverse", "d"}, "--selection-order"},
      {{"--encoding", "latin1", "d"}, "latin1"},
      {{"--encoding=", "d"}, "--encoding"},
      {{"d", "--encoding"}, "--encoding"},
      {{"--encoding", "cp932", "--encoding", "cp932", "d"}, "--encoding"},
      {{"d", "--output"}, "--output"},
      {{"--output", "a", "--output", "b", "d"}, "--output"},
      {{"--list", "d"}, "--list"},
      {{"--reverse", "--help"}, "--help"},
      {{"--version", "--version"}, "--version"},
      {{"-x", "d"}, "-x"},
      {{"-o"}, "-o"},
      {{"--s", "d"}, "--selection-order, --stats"},  // ambiguous: both candidates named
      {{"--dict", "d"}, "--dictionary-encoding, --dictionary"},
      {{"--browser-rules", "-r", "d"}, "--browser-rules"},
      {{"-d", "a", "-r"}, "-r"},  // an order option with no -d after it
      {{"-i", "d"}, "--in-place"},
      {{"-i", "d", "-"}, "--in-place"},
      {{"-i", "-o", "x", "d", "a"}, "--output"},
      {{"--check"}, "--check"},
      {{"--check", "--stats", "d"}, "--stats"},
      {{"--check", "-r", "d"}, "-r"},
      {{"--to-encoding", "latin1", "d"}, "latin1"},
  };
  // Only a substring of the error is checked, so the wording can change as long as it keeps naming
  // the argument.
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.options.has_value()) << c.complaint;
    EXPECT_THAT(parsed.error, HasSubstr(c.complaint));
  }
}

TEST(DictionaryArgumentTest, PathsContainASlashOrEndInDic) {
  // The ".dic" suffix is matched in any letter case and only at the very end, so "kana.dic.bak" is
  // a name, while ".dic" alone and the empty string are the edge cases.
  const std::pair<std::string, bool> cases[] = {
      {"kana", false},    {"kana.txt", false}, {"dic", false},      {"", false},
      {"kana.dic", true}, {"Kana.DIC", true},  {"x.Dic", true},     {".dic", true},
      {"sub/kana", true}, {"./kana", true},    {"/abs/kana", true}, {"kana.dic.bak", false},
  };
  for (const auto& [argument, isPath] : cases) {
    EXPECT_EQ(NamesDictionaryFile(argument), isPath) << argument;
  }
}

}  // namespace
}  // namespace vornel::cli
