#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

TEST(CodePage, LocaleCharacterSetsMapToTheirCodePage) {
  const std::pair<const char*, CodePage> cases[] = {
      {"UTF-8", CodePage::Utf8},      {"ANSI_X3.4-1968", CodePage::Utf8},
      {"SHIFT_JIS", CodePage::Cp932}, {"SJIS", CodePage::Cp932},
      {"CP932", CodePage::Cp932},     {"PCK", CodePage::Cp932},
      {"EUC-JP", CodePage::EucJp},    {"eucJP", CodePage::EucJp},
  };
  for (const auto& [codeset, expected] : cases) {
    EXPECT_EQ(CodePageForCodeset(codeset), expected) << codeset;
  }
}

TEST(CodePage, CommandLineNamesAreRecognisedAndOthersRefused) {
  EXPECT_EQ(CodePageFromName("utf-8"), CodePage::Utf8);
  EXPECT_EQ(CodePageFromName("Shift_JIS"), CodePage::Cp932);
  EXPECT_EQ(CodePageFromName("sjis"), CodePage::Cp932);
  EXPECT_EQ(CodePageFromName("cp932"), CodePage::Cp932);
  EXPECT_EQ(CodePageFromName("euc-jp"), CodePage::EucJp);
  EXPECT_EQ(CodePageFromName("latin1"), std::nullopt);
  // Every name the locale goes by is a command-line name too.
  for (const char* name : {"MS932", "ms_cp932", "PCK", "ujis", "eucJP-ms", "Windows-31J", "UTF8"}) {
    EXPECT_EQ(CodePageFromName(name), CodePageForCodeset(name)) << name;
  }
}

TEST(TextCodec, Cp932DecodesDoubleByteCharactersAndTheBackslash) {
  // ソ is 83 5C: its second byte is the backslash.
  EXPECT_EQ(DecodeToUtf8("\x83\x5C\x5C\x82\xA0", CodePage::Cp932), "ソ\\あ");
  EXPECT_EQ(DecodeToUtf16("\x83\x5C", CodePage::Cp932), u"ソ");
  EXPECT_EQ(DecodeToUtf8("\xA4\xA2", CodePage::EucJp), "あ");
}

TEST(TextCodec, UndecodableBytesAreReportedWithTheirOffset) {
  try {
    DecodeToUtf8("ab\xFF", CodePage::Utf8);
    FAIL();
  } catch (const DecodeError& error) {
    EXPECT_EQ(error.byteOffset(), 2u);
  }
  EXPECT_THROW(DecodeToUtf8("a\x82", CodePage::Cp932), DecodeError);  // lead byte cut off
}

TEST(TextCodec, ByteOrderMarkIsDroppedFromUtf8) {
  EXPECT_EQ(DecodeToUtf8("\xEF\xBB\xBF"
                         "abc",
                         CodePage::Utf8),
            "abc");
}

TEST(TextCodec, FallsBackToCp932OnlyForInvalidUtf8WhenAsked) {
  const TextEncoding system{CodePage::Utf8, true};
  EXPECT_EQ(ResolveDecoding("あ", system), CodePage::Utf8);
  EXPECT_EQ(ResolveDecoding("\x82\xA0", system), CodePage::Cp932);
  EXPECT_EQ(ResolveDecoding("\x82\xA0", TextEncoding::Exactly(CodePage::Utf8)), CodePage::Utf8);
}

TEST(TextCodec, EncodingNamesTheFirstCharacterTheCodePageCannotHold) {
  EXPECT_EQ(EncodeFromUtf8("ソあ", CodePage::Cp932), "\x83\x5C\x82\xA0");
  try {
    EncodeFromUtf8("あ😀", CodePage::Cp932);
    FAIL();
  } catch (const EncodeError& error) {
    EXPECT_EQ(error.character(), U'\U0001F600');
    EXPECT_EQ(error.characterIndex(), 1u);
    EXPECT_NE(std::string(error.what()).find("U+1F600"), std::string::npos);
  }
}

// What cannot be written back is an error naming it, in both directions: default-ignorable
// characters are characters like any other, and EUC-JP reads only what the C library reads
// (which it writes back), not the further codes of ICU's table.
TEST(TextCodec, NothingIsDroppedOrReadThatCannotBeWrittenBack) {
  const struct {
    const char* text;
    char32_t character;
  } unencodable[] = {
      {"a\u200Bb", U'\u200B'},         {"a\u200Db", U'\u200D'}, {"a\uFEFFb", U'\uFEFF'},
      {"a\u00ADb", U'\u00AD'},         {"a\u2060b", U'\u2060'}, {"a\uFE0Fb", U'\uFE0F'},
      {"a\U000E0100b", U'\U000E0100'},
  };
  for (const CodePage codePage : {CodePage::Cp932, CodePage::EucJp}) {
    for (const auto& [text, character] : unencodable) {
      try {
        ADD_FAILURE() << "written as " << EncodeFromUtf8(text, codePage);
      } catch (const EncodeError& error) {
        EXPECT_EQ(error.character(), character);
        EXPECT_EQ(error.characterIndex(), 1u);
      }
    }
  }
  for (const std::string_view icuOnly :
       {"\x8E\xE0", "\x8E\xE1", "\x8E\xE2", "\xAD\xA1", "\xF9\xA1"}) {
    const std::string bytes = "\xA4\xA2" + std::string(icuOnly);
    try {
      ADD_FAILURE() << "read as " << DecodeToUtf8(bytes, CodePage::EucJp);
    } catch (const DecodeError& error) {
      EXPECT_EQ(error.byteOffset(), 2u);
    }
    EXPECT_THROW(DecodeToUtf16(bytes, CodePage::EucJp), DecodeError);
  }
  // ¦ as JIS X 0212 reads and writes back.
  EXPECT_EQ(EncodeFromUtf8(DecodeToUtf8("\x8F\xA2\xC3", CodePage::EucJp), CodePage::EucJp),
            "\x8F\xA2\xC3");
}

TEST(TextCodec, ReasonsCountBytesFromOneAndNameBothReadingsOfAFallback) {
  try {
    DecodeText("ab\xFF", TextEncoding::Exactly(CodePage::Utf8));
    FAIL();
  } catch (const DecodeError& error) {
    EXPECT_EQ(DecodeErrorReason(error),
              "3 バイト目に utf-8 の文字として読めないバイトがあります。");
  }
  // One bad byte in UTF-8 text: not UTF-8 at its place, and as CP932 the 3-byte characters
  // fail elsewhere (E3 81 is no CP932 pair, 82 is a cut-off lead byte).
  try {
    DecodeText("\xEF\xBB\xBFあい\xFF", TextEncoding{CodePage::Utf8, true});
    FAIL();
  } catch (const DecodeError& error) {
    EXPECT_EQ(error.codePage(), CodePage::Cp932);
    EXPECT_EQ(error.utf8ByteOffset(), 9u);
    EXPECT_EQ(DecodeErrorReason(error), "UTF-8 としては 10 バイト目、cp932 としては " +
                                            std::to_string(error.byteOffset() + 1) +
                                            " バイト目に読めないバイトがあります。");
  }
  EXPECT_EQ(EncodeErrorReason(EncodeError(CodePage::EucJp, U'\u200B', 0)),
            "文字 U+200B (\u200B) は euc-jp で書き込めません。");
}

TEST(TextCodec, Utf16RoundTripKeepsSupplementaryCharacters) {
  const std::string text = "a\r\nあ😀";
  EXPECT_EQ(Utf8ToUtf16(text), u"a\r\nあ😀");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

}  // namespace
}  // namespace vornel::platform
