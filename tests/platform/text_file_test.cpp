/*
 * Tests the text file layer: splitting bytes into lines the text-mode way, reading a whole file in
 * one code page with the UTF-8 to CP932 fallback, reporting unreadable bytes, missing files and
 * special files as FileError with reasons that count bytes from 1, and writing by replacing the
 * file whole so that a failed encode leaves the old contents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_error.h"
#include "platform/text_file.h"
#include "tests/support/temporary_folder.h"

namespace vornel::platform {
namespace {

using test_support::TemporaryFolder;

TEST(TextModeLines, SplitAtLineFeedsDroppingTheCarriageReturnBeforeThem) {
  // Only LF splits lines; a final line without LF is kept, and an input ending in LF gives no
  // empty last line.
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r\r\n", {"a\rb\r"}},  // only the CR right before LF goes
      {"\n\n", {"", ""}},
      {"a\nb\x1A"
       "c\nd",
       {"a", "b"}},  // 0x1A ends the input
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(SplitTextModeLines(bytes), lines) << ::testing::PrintToString(bytes);
  }
}

// The second file is not UTF-8, so both of its lines are read as CP932 rather than line by line.
TEST(TextModeLines, ReadDecodesTheWholeFileInOneCodePage) {
  TemporaryFolder folder;
  const auto utf8 = folder.Write("u.txt", "\xEF\xBB\xBFあ\r\nい");
  EXPECT_EQ(ReadTextModeLines(utf8, TextEncoding{CodePage::Utf8, true}),
            (std::vector<std::string>{"あ", "い"}));
  const auto cp932 = folder.Write("s.txt", "\x83\x5C\r\n\x82\xA0");
  EXPECT_EQ(ReadTextModeLines(cp932, TextEncoding{CodePage::Utf8, true}),
            (std::vector<std::string>{"ソ", "あ"}));
  // The decoded text, cut by the caller, gives the same lines, up to 0x1A.
  const auto ended = folder.Write("e.txt", "\x83\x5C\r\n\x82\xA0\x1A\x82\xA2");
  // ReadTextModeText keeps the CR LF pairs and stops at 0x1A, so splitting its result gives the
  // lines ReadTextModeLines gives.
  const std::string text = ReadTextModeText(ended, TextEncoding{CodePage::Utf8, true});
  const std::vector<std::string_view> views = SplitTextModeLines(text);
  EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()),
            ReadTextModeLines(ended, TextEncoding{CodePage::Utf8, true}));
  EXPECT_EQ(text, "ソ\r\nあ");
}

// A byte order mark is dropped at the file's start only; further on it is a character.
TEST(TextModeLines, ByteOrderMarkIsDroppedOnceAtTheStart) {
  TemporaryFolder folder;
  // Two marks at the start: only the first is dropped, and the second stays as U+FEFF on the first
  // line, as does the mark after the line feed.
  const auto file = folder.Write("b.dic",
                                 "\xEF\xBB\xBF\xEF\xBB\xBF"
                                 "a\n\xEF\xBB\xBF"
                                 "c\tx");
  for (const TextEncoding& encoding :
       {TextEncoding{CodePage::Utf8, true}, TextEncoding::Exactly(CodePage::Utf8)}) {
    // With the fallback and with UTF-8 exactly, the same lines come out.
    EXPECT_EQ(ReadTextModeLines(file, encoding),
              (std::vector<std::string>{"\uFEFFa", "\uFEFFc\tx"}));
  }
}

TEST(TextModeLines, UnreadableBytesAreAFileErrorNamingTheOffset) {
  TemporaryFolder folder;
  const auto file = folder.Write("bad.txt", "abc\n\x82");
  try {
    ReadTextModeLines(file, TextEncoding::Exactly(CodePage::Cp932));
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), file);
    // "abc\n" takes offsets 0 to 3, so the lone lead byte at offset 4 is reported as byte 5.
    EXPECT_EQ(error.reason(), "5 バイト目に cp932 の文字として読めないバイトがあります。");
  }
}

// Large files too: they are read straight into place and checked in blocks.
TEST(ReadTextFile, KeepsValidUtf8WithoutItsByteOrderMarkAndNamesTheFirstBadByte) {
  TemporaryFolder folder;
  std::string large;
  while (large.size() < (std::size_t{3} << 20)) large += "漢字かなASCII words、。\r\n";
  const TextEncoding system{CodePage::Utf8, true};
  const TextEncoding exactly = TextEncoding::Exactly(CodePage::Utf8);
  for (const TextEncoding& encoding : {system, exactly}) {
    for (const std::string& text : {std::string(), std::string("あ\r\nい"), large}) {
      EXPECT_EQ(ReadTextFile(folder.Write("plain.txt", text), encoding), text);
      // The mark is dropped with either encoding and the text after it comes back byte for byte.
      EXPECT_EQ(ReadTextFile(folder.Write("mark.txt", "\xEF\xBB\xBF" + text), encoding), text);
    }
  }
  const struct {
    std::string bytes;
    std::size_t offset;
  } bad[] = {{"ab\xE3\x81", 2}, {"\xEF\xBB\xBF\xFF", 3}, {large + "\xC0\x80", large.size()}};
  for (const auto& [bytes, offset] : bad) {
    const auto file = folder.Write("bad.txt", bytes);
    try {
      ReadTextFile(file, exactly);
      ADD_FAILURE() << "no error at " << offset;
    } catch (const FileError& error) {
      // The reason must begin with the offset counted from 1, so offset 2 gives "3 バイト目".
      EXPECT_EQ(error.reason().rfind(std::to_string(offset + 1) + " バイト目", 0), 0u)
          << error.reason();
    }
  }
  // Not UTF-8, so read as CP932 when the fallback applies.
  const std::string ascii(std::size_t{3} << 20, 'a');
  // The only non-ASCII bytes come after 3 MiB of ASCII, so the choice of CP932 has to be made that
  // late and still apply to the whole file.
  EXPECT_EQ(ReadTextFile(folder.Write("s.txt", ascii + "\x82\xA0"), system), ascii + "あ");
}

TEST(ReadFileBytes, MissingFilesAndFoldersFailToOpen) {
  TemporaryFolder folder;
  try {
    ReadFileBytes(folder.path() / "missing.txt");
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), folder.path() / "missing.txt");
    EXPECT_EQ(error.reason(), "ファイルが見つかりません。");
  }
  std::filesystem::create_directory(folder.path() / "x.dic");
  // A folder cannot be read as a file either.
  EXPECT_THROW(ReadFileBytes(folder.path() / "x.dic"), FileError);
}

// A named pipe without a writer would block a window for good: refused at once, as are
// devices, unless a program allows them (vornel does, as a filter).
TEST(ReadFileBytes, OnlyRegularFilesUnlessSpecialFilesAreAllowed) {
  TemporaryFolder folder;
  const auto pipe = folder.path() / "x.dic";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Both the named pipe and a device are refused with their path and the reason.
  for (const std::filesystem::path& special : {pipe, std::filesystem::path("/dev/null")}) {
    try {
      ReadFileBytes(special);
      ADD_FAILURE() << special;
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), special);
      EXPECT_NE(error.reason().find("通常のファイルではない"), std::string::npos);
    }
  }
  AllowReadingSpecialFiles(true);
  // Allowed, a device reads as its bytes; the setting is switched back on the next line so later
  // tests see the default refusal.
  EXPECT_EQ(ReadFileBytes("/dev/null"), "");
  AllowReadingSpecialFiles(false);
}

TEST(WriteFileReplacing, ReplacesWholeAndKeepsThePermissions) {
  TemporaryFolder folder;
  const auto file = folder.Write("out.txt", "old contents");
  ::chmod(file.c_str(), 0640);
  WriteFileReplacing(file, "new");
  EXPECT_EQ(folder.Read("out.txt"), "new");
  struct stat status {};
  ::stat(file.c_str(), &status);
  // Masks the mode to its permission bits before comparing with 0640.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}

TEST(WriteTextFile, UnencodableCharacterLeavesTheFileUntouched) {
  TemporaryFolder folder;
  const auto file = folder.Write("out.txt", "old");
  try {
    // "😀" has no CP932 code, so encoding fails and the reason names it as U+1F600.
    WriteTextFile(file, "あ😀", CodePage::Cp932);
    FAIL();
  } catch (const FileError& error) {
    EXPECT_NE(error.reason().find("U+1F600"), std::string::npos);
  }
  EXPECT_EQ(folder.Read("out.txt"), "old");
  // A missing parent folder is a FileError; no folders are made on the way.
  EXPECT_THROW(WriteFileReplacing(folder.path() / "no" / "such" / "x.txt", "x"), FileError);
}

}  // namespace
}  // namespace vornel::platform
