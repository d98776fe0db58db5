// Open and Save's files and vornelpad's command line, without a window.
#include "converter/window/pad_text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "converter/window/pad_command_line.h"
#include "platform/file_error.h"

namespace vornel::converter {
namespace {

using platform::CodePage;

// Each test gets its own folder under the system temporary directory, named with the run's random
// seed; the constructor creates it and the destructor removes it with everything in it.
class PadTextFileTest : public ::testing::Test {
 protected:
  PadTextFileTest()
      : folder_(std::filesystem::temp_directory_path() /
                ("pad_text_file_test_" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
    std::filesystem::create_directories(folder_);
  }
  ~PadTextFileTest() override { std::filesystem::remove_all(folder_); }

  // Writes the bytes unchanged, in binary mode, to in.txt, replacing whatever an earlier call
  // wrote there, so every case of a test reuses this one file.
  std::filesystem::path Write(std::string_view bytes) const {
    const std::filesystem::path path = folder_ / "in.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::filesystem::path folder_;
};

// Opened and saved unchanged, every file comes back byte for byte (up to a 0x1A, which ends
// the text), and the form tells what the status bar shows.
TEST_F(PadTextFileTest, AFileOpenedAndSavedUnchangedKeepsItsBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    // Left empty, the code page is found from the bytes; set, it is used as given.
    std::optional<CodePage> chosen;
    std::string pane;
    const char* codePage;
    LineBreak lineBreak;
  };
  // In these cases the pane always gets CR LF breaks and a break after its last line. The file's
  // own break kind and whether it ended with one are kept in the form, so saving can restore them.
  // Empty bytes give empty pane text and the LF default.
  const Case cases[] = {
      {"UTF-8 LF", "a\nb\n", {}, "a\r\nb\r\n", "UTF-8", LineBreak::Lf},
      {"no last line break", "a\r\nlast", {}, "a\r\nlast\r\n", "UTF-8", LineBreak::CrLf},
      {"byte order mark", "\xEF\xBB\xBFx\n", {}, "x\r\n", "UTF-8 (BOM付き)", LineBreak::Lf},
      {"empty", "", {}, "", "UTF-8", LineBreak::Lf},
      // ≒ by its NEC code (not 81E0), ⅰ by its NEC-selected code (not FA40), 漢字.
      {"CP932 duplicate codes",
       "\x87\x90 \xEE\xEF\r\n\x8A\xBF\x8E\x9A",
       {},
       "≒ ⅰ\r\n漢字\r\n",
       "Shift_JIS (CP932)",
       LineBreak::CrLf},
      {"EUC-JP chosen", "\xB4\xC1\xBB\xFA\n", CodePage::EucJp, "漢字\r\n", "EUC-JP", LineBreak::Lf},
      {"CP932 chosen for valid UTF-8 bytes", "\x82\xA0", CodePage::Cp932, "あ\r\n",
       "Shift_JIS (CP932)", LineBreak::Lf},
  };
  for (const Case& c : cases) {
    // The file is read, then overwritten from the pane text and form, and its new bytes must equal
    // the bytes the case started with.
    const std::filesystem::path path = Write(c.bytes);
    const OpenedText opened = ReadOpenedText(path, c.chosen);
    EXPECT_EQ(opened.paneText, c.pane) << c.name;
    EXPECT_EQ(CodePageLabel(opened.form.codePage, opened.form.byteOrderMark), c.codePage) << c.name;
    EXPECT_EQ(opened.form.lineBreak, c.lineBreak) << c.name;
    WriteSavedText(path, opened.paneText, opened.form);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes) << c.name;
  }
}

TEST_F(PadTextFileTest, SavedBytesFollowTheFormAndTheText) {
  // Drops the final break on save, as for a file that had none; markedLf keeps every other default
  // field, so its case is plain UTF-8 with a mark.
  TextForm crLfNoLast;
  crLfNoLast.lineBreak = LineBreak::CrLf;
  crLfNoLast.endsWithLineBreak = false;
  TextForm markedLf;
  markedLf.byteOrderMark = true;
  TextForm eucJp;
  eucJp.codePage = CodePage::EucJp;
  eucJp.byteOrderMark = true;  // only UTF-8 has one
  struct Case {
    const char* pane;
    // Held by reference; the three forms above outlive the array.
    const TextForm& form;
    std::string bytes;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", crLfNoLast, "a\r\nb"},
      // Only the last break the pane got for the last line goes; text added after it stays.
      {"a\r\nb\r\nmore", crLfNoLast, "a\r\nb\r\nmore"},
      {"a\r\n\r\n", crLfNoLast, "a\r\n"},
      {"a\r\nb", markedLf,
       "\xEF\xBB\xBF"
       "a\nb"},
      {"漢\r\n", eucJp, "\xB4\xC1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedFileBytes(c.pane, c.form), c.bytes) << c.pane;
}

TEST_F(PadTextFileTest, UnreadableOrUnwritableTextIsAFileErrorAndWritesNothing) {
  // The test's own label calls these bytes invalid UTF-8, so reading them as UTF-8 must throw a
  // FileError that names the file.
  const std::filesystem::path path = Write("\xB4\xC1");
  try {
    ReadOpenedText(path, CodePage::Utf8);
    ADD_FAILURE() << "read invalid UTF-8";
  } catch (const platform::FileError& error) {
    EXPECT_EQ(error.file(), path);
    EXPECT_NE(error.reason().find("1 バイト目"), std::string::npos) << error.reason();
  }
  TextForm cp932;
  cp932.codePage = CodePage::Cp932;
  try {
    // U+200B has no CP932 code, so the write must fail and name the code point; the final check
    // shows the failed write left the file's earlier bytes in place.
    WriteSavedText(path, "a\u200Bb", cp932);
    ADD_FAILURE() << "wrote U+200B in CP932";
  } catch (const platform::FileError& error) {
    EXPECT_NE(error.reason().find("U+200B"), std::string::npos) << error.reason();
  }
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xB4\xC1");
}

// Help and version win over files and over unknown options that come before them. An unknown
// option with no help gives Error and no file. A "--" makes the next argument a file even if it
// looks like an option, a lone "-" is a file, and only the first file is kept.
TEST(PadCommandLineTest, HelpAndVersionWinUnknownOptionsFailTheFirstFileOpens) {
  using Action = PadCommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    const char* file;
  };
  const Case cases[] = {
      {{"vornelpad"}, Action::Run, ""},
      {{"vornelpad", "a.txt", "b.txt"}, Action::Run, "a.txt"},
      {{"vornelpad", "--help"}, Action::Help, ""},
      {{"vornelpad", "a.txt", "-h"}, Action::Help, ""},
      {{"vornelpad", "--version"}, Action::Version, ""},
      {{"vornelpad", "-x", "--help"}, Action::Help, ""},
      {{"vornelpad", "--", "--help"}, Action::Run, "--help"},
      {{"vornelpad", "-"}, Action::Run, "-"},
      {{"vornelpad", "--frobnicate", "a.txt"}, Action::Error, ""},
  };
  for (const Case& c : cases) {
    const PadCommandLine line = ParsePadCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << c.arguments.back();
    EXPECT_EQ(line.file, c.file) << c.arguments.back();
  }
  // The error text names the offending option.
  EXPECT_NE(ParsePadCommandLine({"vornelpad", "--frobnicate"}).error.find("--frobnicate"),
            std::string::npos);
}

}  // namespace
}  // namespace vornel::converter
