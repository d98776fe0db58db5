#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/dictionary_argument.h"

namespace vornel::cli {
namespace {

using platform::CodePage;
using ::testing::HasSubstr;

CommandLineOptions ParseOrFail(const std::vector<std::string>& arguments) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
  return parsed.options.value_or(CommandLineOptions{});
}

TEST(CommandLineTest, ReadsOptionsAndFilesInAnyOrder) {
  const CommandLineOptions options = ParseOrFail(
      {"a.txt", "--encoding", "sjis", "--selection-order", "--output=out.txt", "kana", "b.txt"});
  // The first argument that is not an option is the dictionary.
  EXPECT_EQ(options.command, Command::Convert);
  EXPECT_EQ(options.order, ConversionOrder::Selection);
  EXPECT_EQ(options.encoding, CodePage::Cp932);
  EXPECT_EQ(options.outputFile, "out.txt");
  EXPECT_EQ(options.dictionary, "a.txt");
  EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"kana", "b.txt"}));
}

TEST(CommandLineTest, Defaults) {
  const CommandLineOptions options = ParseOrFail({"kana"});
  EXPECT_EQ(options.order, ConversionOrder::Forward);
  EXPECT_FALSE(options.encoding.has_value());
  EXPECT_FALSE(options.outputFile.has_value());
  EXPECT_TRUE(options.inputFiles.empty());
}

TEST(CommandLineTest, DashIsAFileAndDoubleDashEndsOptions) {
  const CommandLineOptions options = ParseOrFail({"--reverse", "kana", "-", "--", "--list", "-x"});
  EXPECT_EQ(options.order, ConversionOrder::Reverse);
  EXPECT_EQ(options.inputFiles, (std::vector<std::string>{"-", "--list", "-x"}));
  EXPECT_EQ(ParseOrFail({"--", "--odd.dic"}).dictionary, "--odd.dic");
}

TEST(CommandLineTest, EncodingNames) {
  const std::pair<std::string, CodePage> cases[] = {
      {"utf-8", CodePage::Utf8},      {"UTF-8", CodePage::Utf8}, {"cp932", CodePage::Cp932},
      {"shift_jis", CodePage::Cp932}, {"sjis", CodePage::Cp932}, {"euc-jp", CodePage::EucJp},
  };
  for (const auto& [name, codePage] : cases) {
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
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_FALSE(parsed.options.has_value()) << c.complaint;
    EXPECT_THAT(parsed.error, HasSubstr(c.complaint));
  }
}

TEST(CommandLineTest, HelpStartsWithTheUsage) {
  EXPECT_THAT(HelpText(), ::testing::StartsWith(std::string(UsageText())));
}

TEST(DictionaryArgumentTest, PathsContainASlashOrEndInDic) {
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
