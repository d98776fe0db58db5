// The Japanese code pages and the locales through the vornel binary: CP932's duplicate codes
// come back as they were read, the wave dash family is writable, EUC-JP reads as the C
// library reads it, CP932's Windows single bytes come back, and any locale works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/code_page_codec.h"
#include "platform/text_codec.h"
#include "tests/cli/vornel_process.h"
#include "tests/support/reference_codec.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using platform::CodePage;
using test_support::MissingLocale;
using test_support::RunVornelBinary;
using test_support::TemporaryFolder;
using test_support::VornelOutcome;
using test_support::VornelRun;
using ::testing::HasSubstr;
using ::testing::StartsWith;

VornelOutcome RunInLocale(const TemporaryFolder& folder, const std::vector<std::string>& arguments,
                          const std::string& input = "", const std::string& locale = "C.UTF-8") {
  VornelRun run;
  run.workingDirectory = folder.path();
  run.standardInput = input;
  run.locale = locale;
  return RunVornelBinary(arguments, run);
}

// The CP932 codes of every character that has more than one, grouped by character.
std::vector<std::vector<std::string>> DuplicateCp932Codes() {
  std::map<std::string, std::vector<std::string>> codesOf;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code = {char(lead), char(trail)};
      std::string text;
      if (!platform::DecodeCodePage(code, CodePage::Cp932, text)) codesOf[text].push_back(code);
    }
  }
  std::vector<std::vector<std::string>> groups;
  for (auto& [text, codes] : codesOf) {
    if (codes.size() > 1) groups.push_back(codes);
  }
  return groups;
}

TEST(CodePageBinaryTest, EveryDuplicateCp932CodeComesBackAsItWasRead) {
  const std::vector<std::vector<std::string>> groups = DuplicateCp932Codes();
  std::size_t otherCodes = 0;
  for (const auto& codes : groups) otherCodes += codes.size() - 1;
  EXPECT_EQ(otherCodes, 398u);  // the codes a writer without memory would change
  // File k holds the k-th code of each character, each after an "x" a dictionary may replace:
  // one file never has two codes of one character. (A code's second byte may be 78 too.)
  std::vector<std::string> files;
  std::vector<std::string> replaced;
  for (std::size_t k = 0;; ++k) {
    std::string file;
    std::string withY;
    for (const auto& codes : groups) {
      if (k >= codes.size()) continue;
      file += "x" + codes[k] + "\n";
      withY += "y" + codes[k] + "\n";
    }
    if (file.empty()) break;
    files.push_back(file);
    replaced.push_back(withY);
  }
  ASSERT_EQ(files.size(), 3u);

  TemporaryFolder folder;
  folder.Write("dic/empty.dic", "");
  folder.Write("dic/neighbour.dic", "x\ty\n");
  struct Case {
    std::string dictionary;
    bool inPlace;
    bool replaces;
  };
  const Case cases[] = {{"empty", true, false},
                        {"neighbour", true, true},
                        {"empty", false, false},
                        {"neighbour", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary + (c.inPlace ? " -i" : " --output"));
    for (std::size_t k = 0; k < files.size(); ++k) {
      const std::string name = "f" + std::to_string(k) + ".txt";
      folder.Write(name, files[k]);
      const VornelOutcome outcome =
          c.inPlace
              ? RunInLocale(folder, {"-i", "-e", "cp932", c.dictionary, name})
              : RunInLocale(folder, {"-e", "cp932", c.dictionary, name, "--output", "out.txt"});
      EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
      EXPECT_EQ(outcome.standardError, "");
      const std::string written = folder.Read(c.inPlace ? name : "out.txt");
      EXPECT_TRUE(written == (c.replaces ? replaced[k] : files[k])) << "file " << k;
    }
  }
  // The issue's own example, under a UTF-8 locale that falls back to CP932.
  folder.Write("issue.txt", "a\xED\x40\x87\x90\xFA\x4A\xEE\xEF\n");
  EXPECT_EQ(RunInLocale(folder, {"-i", "empty", "issue.txt"}).exitStatus, 0);
  EXPECT_EQ(folder.Read("issue.txt"), "a\xED\x40\x87\x90\xFA\x4A\xEE\xEF\n");
}

// New text from a value gets the usual code; a character the text holds in two codes keeps the
// first one throughout, with one warning per character naming both places.
TEST(CodePageBinaryTest, BothCodesOfOneCharacterKeepTheFirstAndWarn) {
  TemporaryFolder folder;
  folder.Write("dic/empty.dic", "");
  folder.Write("dic/value.dic", "v\t≒\n");
  struct Case {
    std::string what;
    std::string bytes;
    std::string dictionary;
    std::string expected;
    std::vector<std::string> warnings;  // parts of the one warning line
  };
  const Case cases[] = {
      {"usual code first",
       "\x81\xE0 \x87\x90\n",
       "empty",
       "\x81\xE0 \x81\xE0\n",
       {"f.txt: 警告: 文字 U+2252 (≒) が 1 バイト目で 81E0、4 バイト目で 8790"}},
      {"NEC code first",
       "\x87\x90\x81\xE0\n",
       "empty",
       "\x87\x90\x87\x90\n",
       {"1 バイト目で 8790、3 バイト目で 81E0", "最初の符号 8790 を使います"}},
      {"three codes of ∵, one warning",
       "\xFA\x5B\x81\xE6\x87\x9A\x81\xE6\n",
       "empty",
       "\xFA\x5B\xFA\x5B\xFA\x5B\xFA\x5B\n",
       {"1 バイト目で FA5B、3 バイト目で 81E6"}},
      {"a value's character without the text's", "v\n", "value", "\x81\xE0\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("f.txt", c.bytes);
    const VornelOutcome outcome =
        RunInLocale(folder, {"-i", "--from-encoding", "cp932", c.dictionary, "f.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(folder.Read("f.txt"), c.expected);
    if (c.warnings.empty()) {
      EXPECT_EQ(outcome.standardError, "");
      continue;
    }
    EXPECT_EQ(std::count(outcome.standardError.begin(), outcome.standardError.end(), '\n'), 1)
        << outcome.standardError;
    for (const std::string& part : c.warnings) {
      EXPECT_THAT(outcome.standardError, HasSubstr(part));
    }
  }
  // Standard input, to standard output in English; no warning when the output is not CP932.
  const VornelOutcome english =
      RunInLocale(folder, {"-e", "cp932", "empty"}, "\x81\xE0\x87\x90", "en_US.UTF-8");
  EXPECT_EQ(english.standardOutput, "\x81\xE0\x81\xE0");
  EXPECT_THAT(english.standardError,
              HasSubstr("standard input: warning: character U+2252 (≒) is written as 81E0 at "
                        "byte 1 and as 8790 at byte 3"));
  const VornelOutcome toUtf8 = RunInLocale(
      folder, {"--from-encoding", "cp932", "--to-encoding", "utf-8", "empty"}, "\x81\xE0\x87\x90");
  EXPECT_EQ(toUtf8.standardOutput, "≒≒");
  EXPECT_EQ(toUtf8.standardError, "");
}

// Written one way: each reads back as the code page's own character.
TEST(CodePageBinaryTest, TheWaveDashFamilyIsWritableInBothJapaneseCodePages) {
  const struct {
    const char* character;
    std::string cp932;
    std::string eucJp;
  } rows[] = {
      {"〜", "\x81\x60", "\xA1\xC1"},     {"−", "\x81\x7C", "\xA1\xDD"},
      {"‖", "\x81\x61", "\xA1\xC2"},      {"¢", "\x81\x91", "\xA1\xF1"},
      {"£", "\x81\x92", "\xA1\xF2"},      {"¬", "\x81\xCA", "\xA2\xCC"},
      {"～", "\x81\x60", "\x8F\xA2\xB7"}, {"－", "\x81\x7C", "\xA1\xDD"},
      {"∥", "\x81\x61", "\xA1\xC2"},      {"￠", "\x81\x91", "\xA1\xF1"},
      {"￡", "\x81\x92", "\xA1\xF2"},     {"￢", "\x81\xCA", "\xA2\xCC"},
  };
  TemporaryFolder folder;
  folder.Write("dic/empty.dic", "");
  std::string text;
  std::string cp932;
  std::string eucJp;
  for (const auto& row : rows) {
    text += std::string(row.character) + "\n";
    cp932 += row.cp932 + "\n";
    eucJp += row.eucJp + "\n";
  }
  for (const auto& [name, expected] : {std::pair{"cp932", cp932}, std::pair{"euc-jp", eucJp}}) {
    const VornelOutcome outcome = RunInLocale(folder, {"--to-encoding", name, "empty"}, text);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, expected) << name;
  }
  // Reading is unchanged: 8160 stays U+FF5E in CP932, A1C1 U+301C in EUC-JP.
  EXPECT_EQ(RunInLocale(folder, {"--from-encoding", "cp932", "--to-encoding", "utf-8", "empty"},
                        "\x81\x60")
                .standardOutput,
            "～");
  EXPECT_EQ(RunInLocale(folder, {"--from-encoding", "euc-jp", "--to-encoding", "utf-8", "empty"},
                        "\xA1\xC1")
                .standardOutput,
            "〜");
}

// Every code the C library reads, in one file: vornel reads it as iconv does, and writes it
// back to the same bytes. (The codes it refuses are compared one by one in the codec's tests.)
TEST(CodePageBinaryTest, EucJpReadsAsTheCLibraryReadsIt) {
  test_support::ReferenceCodec reference;
  ASSERT_TRUE(reference.Available());
  std::string bytes;
  std::string expected;
  std::size_t codes = 0;
  const auto tryCode = [&](const std::string& code) {
    std::string text;
    if (reference.Decode(code, CodePage::EucJp, text)) return;
    bytes += code + "\n";
    expected += text + "\n";
    ++codes;
  };
  for (int lead = 0x8E; lead <= 0xFE; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) tryCode({char(lead), char(trail)});
  }
  for (int second = 0xA1; second <= 0xFE; ++second) {
    for (int third = 0xA1; third <= 0xFE; ++third) tryCode({'\x8F', char(second), char(third)});
  }
  EXPECT_GT(codes, 12000u);
  TemporaryFolder folder;
  folder.Write("dic/empty.dic", "");
  folder.Write("euc.txt", bytes);
  const VornelOutcome read = RunInLocale(
      folder, {"--from-encoding", "euc-jp", "--to-encoding", "utf-8", "empty", "euc.txt"});
  EXPECT_EQ(read.exitStatus, 0) << read.standardError;
  EXPECT_TRUE(read.standardOutput == expected);
  EXPECT_EQ(RunInLocale(folder, {"-i", "-e", "euc-jp", "empty", "euc.txt"}).exitStatus, 0);
  EXPECT_TRUE(folder.Read("euc.txt") == bytes);
}

TEST(CodePageBinaryTest, Cp932SingleBytesReadAsWindowsReadsThemAndComeBack) {
  TemporaryFolder folder;
  folder.Write("dic/empty.dic", "");
  const std::string bytes = "\x80\xA0\xFD\xFE\xFF\n";
  folder.Write("f.txt", bytes);
  const VornelOutcome read =
      RunInLocale(folder, {"--from-encoding", "cp932", "--to-encoding", "utf-8", "empty", "f.txt"});
  EXPECT_EQ(read.standardOutput, "\u0080\uF8F0\uF8F1\uF8F2\uF8F3\n");
  EXPECT_EQ(RunInLocale(folder, {"-i", "-e", "cp932", "empty", "f.txt"}).exitStatus, 0);
  EXPECT_EQ(folder.Read("f.txt"), bytes);
  EXPECT_EQ(
      RunInLocale(folder, {"--to-encoding", "cp932", "empty"}, read.standardOutput).standardOutput,
      bytes);
}

// The C and POSIX locales: English in ASCII, as from every other command.
TEST(CodePageBinaryTest, UnderTheCAndPosixLocalesMessagesAreAsciiEnglish) {
  TemporaryFolder folder;
  for (const std::string locale : {"C", "POSIX"}) {
    const VornelOutcome bogus = RunInLocale(folder, {"--bogus"}, "", locale);
    EXPECT_EQ(bogus.exitStatus, 2);
    EXPECT_EQ(bogus.standardError,
              "vornel: unknown option: --bogus\nTry 'vornel --help' for more information.\n")
        << locale;
    const VornelOutcome help = RunInLocale(folder, {"--help"}, "", locale);
    EXPECT_THAT(help.standardOutput, StartsWith("Usage:\n"));
    for (const char byte : help.standardOutput) {
      ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << locale << ": " << help.standardOutput;
    }
  }
}

// The shipped samples are UTF-8 and are read as UTF-8 under every locale; the text is read and
// written in the locale's own code page.
TEST(CodePageBinaryTest, SamplesConvertUnderAnyLocale) {
  const struct {
    std::string dictionary;
    std::string text;
    std::string converted;
  } samples[] = {
      {"hiragana-katakana", "きょうはいい天気", "キョウハイイ天気"},
      {"zenkaku-hankaku", "ＶＯＲＮＥＬ　Ｖｅｒ．１．０", "VORNEL Ver.1.0"},
      {"html-entities", "<a> & \"b\"", "&lt;a&gt; &amp; &quot;b&quot;"},
      {"neko", "なにをしているの。なん！", "にゃにをしているのにゃん。にゃんにゃ！"},
      {"kansuuji", "2026年12月13日", "二〇二六年一二月一三日"},
  };
  const struct {
    std::string locale;
    CodePage codePage;
  } locales[] = {{"ja_JP.eucJP", CodePage::EucJp}, {"ja_JP.UTF-8", CodePage::Utf8}};
  for (const auto& [locale, codePage] : locales) {
    if (const std::string missing = MissingLocale(locale); !missing.empty()) {
      ADD_FAILURE() << missing;
      continue;
    }
    for (const auto& sample : samples) {
      VornelRun run;
      run.workingDirectory = VORNEL_SOURCE_DIR;
      run.locale = locale;
      run.standardInput = platform::EncodeFromUtf8(sample.text, codePage);
      const VornelOutcome outcome = RunVornelBinary({sample.dictionary}, run);
      EXPECT_EQ(outcome.exitStatus, 0) << locale << " " << sample.dictionary;
      EXPECT_EQ(outcome.standardOutput, platform::EncodeFromUtf8(sample.converted, codePage))
          << locale << " " << sample.dictionary;
    }
  }
  // Locales of other character sets: through ICU (ISO-8859-1), or through the C library's iconv
  // where ICU has no converter (ARMSCII-8: B2 is U+0531).
  const struct {
    std::string locale;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
  } others[] = {
      {"en_US.ISO-8859-1", {"html-entities"}, "caf\xE9 & co\n", "caf\xE9 &amp; co\n"},
      {"en_US.ISO-8859-1", {"--to-encoding", "utf-8", "html-entities"}, "caf\xE9", "café"},
      {"hy_AM.ARMSCII-8", {"html-entities"}, "\xB2 & b\n", "\xB2 &amp; b\n"},
      {"hy_AM.ARMSCII-8", {"--to-encoding", "utf-8", "html-entities"}, "\xB2", "\u0531"},
  };
  for (const auto& other : others) {
    if (const std::string missing = MissingLocale(other.locale); !missing.empty()) {
      ADD_FAILURE() << missing;
      continue;
    }
    VornelRun run;
    run.workingDirectory = VORNEL_SOURCE_DIR;
    run.locale = other.locale;
    run.standardInput = other.input;
    const VornelOutcome outcome = RunVornelBinary(other.arguments, run);
    EXPECT_EQ(outcome.exitStatus, 0) << other.locale << ": " << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, other.output) << other.locale;
  }
  // A message names a character in English and the locale's own character set.
  VornelRun run;
  run.workingDirectory = VORNEL_SOURCE_DIR;
  run.locale = "en_US.ISO-8859-1";
  run.standardInput = "caf\xE9\n";
  const VornelOutcome unwritable =
      RunVornelBinary({"--to-encoding", "cp932", "html-entities"}, run);
  EXPECT_EQ(unwritable.exitStatus, 1);
  EXPECT_THAT(unwritable.standardError, HasSubstr("U+00E9 (\xE9) cannot be written in cp932"));
}

}  // namespace
}  // namespace vornel::cli
