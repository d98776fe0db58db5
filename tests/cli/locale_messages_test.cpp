// vornel's own texts through the binary: Japanese under Japanese locales and C.UTF-8, English
// under any other (C and POSIX included), and always in the locale's code page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tests/cli/vornel_process.h"
#include "tests/support/temporary_folder.h"

namespace vornel::cli {
namespace {

using test_support::RunVornelBinary;
using test_support::TemporaryFolder;
using test_support::VornelOutcome;
using test_support::VornelRun;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the binary in folder under the given locale. Extra environment entries are taken by value
// and moved into the run.
VornelOutcome RunIn(const TemporaryFolder& folder, const std::vector<std::string>& arguments,
                    const std::string& locale, std::vector<std::string> environment = {}) {
  VornelRun run;
  run.workingDirectory = folder.path();
  run.locale = locale;
  run.environment = std::move(environment);
  return RunVornelBinary(arguments, run);
}

// For each locale it checks three texts: the exact usage error for an unknown option (exit 2), the
// start of the help, and the licence line in the version output.
TEST(LocaleMessagesTest, JapaneseUnderJapaneseLocalesEnglishUnderOthers) {
  const TemporaryFolder folder;
  struct Case {
    std::string locale;
    std::string usageError;
    std::string helpStart;
    std::string licence;
  };
  // C.UTF-8 is expected to behave like the Japanese locales, while plain C behaves like the other
  // non-Japanese locales.
  const Case cases[] = {
      {"C.UTF-8",
       "vornel: 不明なオプションです: --frob\n詳しくは 'vornel --help' を実行してください。\n",
       "使い方:\n", "ライセンス: "},
      {"ja_JP.UTF-8",
       "vornel: 不明なオプションです: --frob\n詳しくは 'vornel --help' を実行してください。\n",
       "使い方:\n", "ライセンス: "},
      {"en_US.UTF-8", "vornel: unknown option: --frob\nTry 'vornel --help' for more information.\n",
       "Usage:\n", "License: "},
      {"de_DE.UTF-8", "vornel: unknown option: --frob\nTry 'vornel --help' for more information.\n",
       "Usage:\n", "License: "},
      {"C", "vornel: unknown option: --frob\nTry 'vornel --help' for more information.\n",
       "Usage:\n", "License: "},
  };
  for (const Case& c : cases) {
    VornelOutcome outcome = RunIn(folder, {"--frob"}, c.locale);
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(outcome.standardError, c.usageError) << c.locale;
    // The outcome is reused for -h and -V; only the --frob run has its exit status checked.
    outcome = RunIn(folder, {"-h"}, c.locale);
    EXPECT_THAT(outcome.standardOutput, StartsWith(c.helpStart)) << c.locale;
    outcome = RunIn(folder, {"-V"}, c.locale);
    EXPECT_THAT(outcome.standardOutput, StartsWith("vornel ")) << c.locale;
    EXPECT_THAT(outcome.standardOutput, HasSubstr(c.licence)) << c.locale;
  }
}

// A failure's whole message is in the process's language, also the reasons that come from
// reading and writing files: no Japanese under an English locale.
TEST(LocaleMessagesTest, FailureReasonsFollowTheLanguage) {
  TemporaryFolder folder;
  // In bad.txt the 0xFF follows one ASCII byte, so the error names byte 2. emoji.txt holds
  // U+1F600, which the cp932 case expects the conversion to reject.
  folder.Write("dic/kana.dic", "か\tカ\n");
  folder.Write("bad.txt", "a\xFF");
  folder.Write("emoji.txt", "\xF0\x9F\x98\x80");
  // A directory passed where an input file is expected.
  std::filesystem::create_directory(folder.path() / "folder");
  struct Case {
    std::vector<std::string> arguments;
    std::string japanese;
    std::string english;
  };
  const Case cases[] = {
      {{"kana", "missing.txt"},
       "missing.txt: ファイルが見つかりません。",
       "missing.txt: no such file"},
      {{"kana", "folder"},
       "folder: フォルダーはファイルとして開けません。",
       "folder: a folder cannot be opened as a file"},
      {{"nothing"},
       "辞書「nothing」は次のフォルダーのどれにもありません",
       "the dictionary \"nothing\" is in none of these folders"},
      {{"-e", "utf-8", "kana", "bad.txt"},
       "2 バイト目に utf-8 の文字として読めないバイト",
       "byte 2 is not part of a utf-8 character"},
      {{"--from-encoding", "utf-8", "--to-encoding", "cp932", "kana", "emoji.txt"},
       "emoji.txt: 変換結果の文字 U+1F600",
       "emoji.txt: in the converted text, character U+1F600"},
      {{"kana", "emoji.txt", "-o", "no/such/out.txt"},
       "書き込み先のフォルダー no/such が見つかりません",
       "the folder no/such does not exist"},
  };
  for (const Case& c : cases) {
    const VornelOutcome japanese = RunIn(folder, c.arguments, "ja_JP.UTF-8");
    // Every case must exit 1 in both languages; the English text serves as the case's label.
    EXPECT_EQ(japanese.exitStatus, 1) << c.english;
    EXPECT_THAT(japanese.standardError, HasSubstr(c.japanese));
    const VornelOutcome english = RunIn(folder, c.arguments, "en_US.UTF-8");
    EXPECT_EQ(english.exitStatus, 1) << c.english;
    EXPECT_THAT(english.standardError, HasSubstr(c.english));
    // Nothing but ASCII, apart from the character a message names.
    std::string rest = english.standardError;
    // Everything from the first " (" onward is cut before the ASCII check, since that part may
    // quote the offending character itself.
    if (const std::size_t at = rest.find(" ("); at != std::string::npos) rest.erase(at);
    for (const char byte : rest) {
      // The cast matters: where char is signed, a byte of 0x80 or above would be negative and
      // always pass a plain comparison with 0x80.
      EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << english.standardError;
    }
  }
}

// The test fails rather than skips when ja_JP.eucJP is not installed, so a missing locale cannot
// pass unnoticed.
TEST(LocaleMessagesTest, MessagesUnderAnEucJpLocaleAreEucJp) {
  if (const std::string missing = test_support::MissingLocale("ja_JP.eucJP"); !missing.empty()) {
    FAIL() << missing;
  }
  TemporaryFolder folder;
  folder.Write("dic/kana.dic", "\xA4\xA2\t\xA5\xA2\n");  // あ→ア in EUC-JP
  // A file name in the locale's own code page ("ア.txt") is named as it is.
  const std::string eucName = "\xA5\xA2.txt";

  struct Case {
    std::vector<std::string> arguments;
    bool onStandardOutput;
    std::string expectedUtf8;  // a part of the decoded text
  };
  const std::vector<Case> cases = {
      {{"--frob"}, false, "不明なオプションです: --frob"},
      {{"kana", eucName}, false, "ア.txt: ファイルが見つかりません"},
      {{"--help"}, true, "辞書のペアを上から順に当てはめて"},
      {{"--version"}, true, "ライセンス"},
      {{"--check", "dic/kana.dic", "nothing.dic"}, true, "nothing.dic: エラー: "},
  };
  for (const Case& c : cases) {
    const VornelOutcome outcome = RunIn(folder, c.arguments, "ja_JP.eucJP");
    // Each case reads the one stream its message is written to.
    const std::string& bytes = c.onStandardOutput ? outcome.standardOutput : outcome.standardError;
    std::string decoded;
    try {
      // The whole stream must decode as EUC-JP. On a DecodeError the case is reported with its
      // offset and skipped, so HasSubstr never runs on a half-decoded text.
      decoded = platform::DecodeToUtf8(bytes, platform::CodePage::EucJp);
    } catch (const platform::DecodeError& error) {
      ADD_FAILURE() << c.arguments.front() << ": not EUC-JP at byte " << error.byteOffset();
      continue;
    }
    EXPECT_THAT(decoded, HasSubstr(c.expectedUtf8)) << c.arguments.front();
  }
  // The conversion itself reads and writes the locale's code page.
  VornelRun run;
  run.workingDirectory = folder.path();
  run.locale = "ja_JP.eucJP";
  // Standard input and the expected output are given as raw bytes, so no UTF-8 step sits between
  // them.
  run.standardInput = "\xA4\xA2";
  EXPECT_EQ(RunVornelBinary({"kana"}, run).standardOutput, "\xA5\xA2");
}

}  // namespace
}  // namespace vornel::cli
