// A text read and written back keeps the codes of CP932's duplicate characters: through the
// file functions a window's Open and Save use, and through the stream decoder.
#include "platform/source_encoding_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/stream_decoder.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "tests/support/temporary_folder.h"

namespace vornel::platform {
namespace {

using test_support::TemporaryFolder;

// ≒ by its NEC code, Ⅰ by its IBM code, 纊 by its NEC-selected IBM code: none the usual one.
constexpr std::string_view kOtherCodes = "a\x87\x90\xFA\x4A\xED\x40\n";

TEST(SourceEncodingMemory, OpenThenSaveKeepsTheBytesAndNewTextGetsTheUsualCode) {
  TemporaryFolder folder;
  const auto path = folder.Write("f.txt", kOtherCodes);
  TextFileForm form;
  const std::string text = ReadTextFile(path, TextEncoding::Exactly(CodePage::Cp932), form);
  EXPECT_EQ(form.codePage, CodePage::Cp932);
  EXPECT_EQ(form.codes.CodeOf(U'≒'), "\x87\x90");
  EXPECT_TRUE(form.codes.Mixed().empty());

  WriteTextFile(path, text, form.codePage, &form.codes);
  EXPECT_EQ(folder.Read("f.txt"), kOtherCodes);
  // The same through the line reader.
  TextFileForm lineForm;
  const std::vector<std::string> lines =
      ReadTextModeLines(path, TextEncoding{CodePage::Utf8, true}, lineForm);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lineForm.codePage, CodePage::Cp932);
  WriteTextFile(path, lines[0] + "\n", lineForm.codePage, &lineForm.codes);
  EXPECT_EQ(folder.Read("f.txt"), kOtherCodes);
  // A character the file did not have gets the usual code; so does everything without memory.
  WriteTextFile(path, text + "∪", form.codePage, &form.codes);
  EXPECT_EQ(folder.Read("f.txt"), std::string(kOtherCodes) + "\x81\xBE");
  WriteTextFile(path, text, form.codePage);
  EXPECT_NE(folder.Read("f.txt"), kOtherCodes);
  // Another code page than the one read ignores the memory.
  EXPECT_EQ(EncodeFromUtf8("≒", CodePage::EucJp, &form.codes), "\xA2\xE2");
  // Reading again forgets the last file's codes; a copy keeps them.
  const SourceEncodingMemory copy = form.codes;
  folder.Write("g.txt", "\x81\xE0");
  ReadTextFile(folder.path() / "g.txt", TextEncoding{CodePage::Utf8, true}, form);
  EXPECT_EQ(form.codes.CodeOf(U'≒'), "\x81\xE0");
  EXPECT_EQ(copy.CodeOf(U'≒'), "\x87\x90");
}

TEST(SourceEncodingMemory, BothCodesOfACharacterKeepTheFirstAndAreListedOnce) {
  SourceEncodingMemory memory;
  const std::string text = DecodeText("\x81\xE0 \x87\x90\x87\x90\xFA\x5B\x81\xE6",
                                      TextEncoding::Exactly(CodePage::Cp932), &memory);
  EXPECT_EQ(EncodeFromUtf8(text, CodePage::Cp932, &memory),
            "\x81\xE0 \x81\xE0\x81\xE0\xFA\x5B\xFA\x5B");
  const std::vector<SourceEncodingMemory::MixedCodes> mixed = memory.Mixed();
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].character, U'≒');
  EXPECT_EQ(mixed[0].kept.byteOffset, 0u);
  EXPECT_EQ(mixed[0].other.byteOffset, 3u);
  EXPECT_EQ(MixedCodesWarning(mixed[0]),
            "文字 U+2252 (≒) が 1 バイト目で 81E0、4 バイト目で 8790 と二つの符号で書かれて"
            "います。書き戻すときは最初の符号 81E0 を使います。");
  EXPECT_EQ(mixed[1].character, U'∵');
  EXPECT_EQ(mixed[1].other.code, "\x81\xE6");
}

// Offsets count from the stream's start, also after the CP932 fallback was taken.
TEST(SourceEncodingMemory, StreamDecoderNotesOffsetsInTheWholeStream) {
  SourceEncodingMemory memory;
  StreamDecoder decoder(TextEncoding{CodePage::Utf8, true}, &memory);
  std::string text = decoder.Decode("ab\n");
  text += decoder.Decode("\x87\x90\n");
  text += decoder.Decode("\x81\xE0\n");
  EXPECT_EQ(text, "ab\n≒\n≒\n");
  const auto mixed = memory.Mixed();
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].kept.byteOffset, 3u);
  EXPECT_EQ(mixed[0].other.byteOffset, 6u);
  EXPECT_EQ(memory.codePage(), CodePage::Cp932);
}

}  // namespace
}  // namespace vornel::platform
