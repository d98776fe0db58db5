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

TEST(TextCodec, Utf16RoundTripKeepsSupplementaryCharacters) {
  const std::string text = "a\r\nあ😀";
  EXPECT_EQ(Utf8ToUtf16(text), u"a\r\nあ😀");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

}  // namespace
}  // namespace vornel::platform
