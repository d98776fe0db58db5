// A stream decoded in pieces that end after line feeds reads as the whole stream does.
#include "platform/stream_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

const std::string kCp932Kana = "\x82\xA0\x82\xA2\n";  // "あい\n" in CP932
const std::string kUtf8Kana = "\xE3\x81\x82\xE3\x81\x84\n";
const std::string kBom = "\xEF\xBB\xBF";

std::string DecodeAll(const std::vector<std::string>& pieces, const TextEncoding& encoding) {
  StreamDecoder decoder(encoding);
  std::string text;
  for (std::string piece : pieces) text += decoder.Decode(std::move(piece));
  return text;
}

TEST(StreamDecoderTest, PiecesReadAsTheWholeStream) {
  const TextEncoding fallback{CodePage::Utf8, true};
  const TextEncoding utf8 = TextEncoding::Exactly(CodePage::Utf8);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    TextEncoding encoding;
    std::string expected;
  };
  const Case cases[] = {
      {"byte order mark only at the start", {kBom + "a\n", kBom + "b"}, utf8, "a\n" + kBom + "b"},
      {"ASCII pieces, then CP932", {"ab\n", "c\n", kCp932Kana}, fallback, "ab\nc\n" + kUtf8Kana},
      {"ASCII pieces, then UTF-8",
       {"ab\n", kUtf8Kana, kUtf8Kana},
       fallback,
       "ab\n" + kUtf8Kana + kUtf8Kana},
      {"CP932 chosen, read on in CP932",
       {kCp932Kana, "x\n", kCp932Kana},
       fallback,
       kUtf8Kana + "x\n" + kUtf8Kana},
      {"EUC-JP",
       {"\xA4\xA2\n", "\xA4\xA4"},
       TextEncoding::Exactly(CodePage::EucJp),
       "\xE3\x81\x82\n\xE3\x81\x84"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.pieces, c.encoding), c.expected) << c.name;
    // In one piece it is DecodeText's reading.
    std::string whole;
    for (const std::string& piece : c.pieces) whole += piece;
    EXPECT_EQ(DecodeAll({whole}, c.encoding), DecodeText(whole, c.encoding)) << c.name;
  }
}

// Pieces are passed on before the code page is chosen only while both code pages read them
// alike: every ASCII byte but the control bytes that the CP932 tables map to one another.
TEST(StreamDecoderTest, ChoosesTheCodePageOnTheFirstByteTheyReadDifferently) {
  const TextEncoding fallback{CodePage::Utf8, true};
  for (int byte = 1; byte < 0x80; ++byte) {
    const std::string unit(1, static_cast<char>(byte));
    const bool alike = DecodeToUtf8(unit, CodePage::Cp932) == unit;
    EXPECT_EQ(alike, byte != 0x1A && byte != 0x1C && byte != 0x7F) << byte;
    // A piece with a byte read differently decides for UTF-8 (it is valid UTF-8), so that a
    // later CP932 piece is an error; a piece read alike leaves the choice open.
    // Also deep inside a longer piece, where the bytes are checked in blocks.
    for (const std::string& piece :
         {unit + "\n", std::string(100, 'a') + unit + std::string(99, 'b')}) {
      bool later = true;
      try {
        DecodeAll({piece, kCp932Kana}, fallback);
      } catch (const DecodeError&) {
        later = false;
      }
      EXPECT_EQ(later, alike) << byte << " in a piece of " << piece.size();
    }
  }
}

// Errors count bytes from the stream's start, as a reading of the whole would.
TEST(StreamDecoderTest, ErrorsNameTheOffsetInTheWholeStream) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    TextEncoding encoding;
    std::size_t offset;
    std::optional<std::size_t> utf8Offset;
  };
  const Case cases[] = {
      {"UTF-8", {"abc\n", "d\xFF"}, TextEncoding::Exactly(CodePage::Utf8), 5, std::nullopt},
      {"CP932", {kCp932Kana, "\x82\n"}, TextEncoding::Exactly(CodePage::Cp932), 5, std::nullopt},
      {"fallback taken, CP932 fails too",
       {"ab\n", "\x82\xA0\x82\n"},
       TextEncoding{CodePage::Utf8, true},
       5,
       3},
  };
  for (const Case& c : cases) {
    try {
      DecodeAll(c.pieces, c.encoding);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DecodeError& error) {
      EXPECT_EQ(error.byteOffset(), c.offset) << c.name;
      EXPECT_EQ(error.utf8ByteOffset(), c.utf8Offset) << c.name;
    }
  }
}

}  // namespace
}  // namespace vornel::platform
