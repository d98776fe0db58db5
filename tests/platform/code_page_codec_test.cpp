// The direct CP932 and EUC-JP codec against other converters, which it must follow exactly:
// CP932 as ICU's strict converter reads it plus the single bytes Windows reads, EUC-JP as the
// C library's iconv reads it; every short sequence, every character, and random texts with
// faults anywhere.
#include "platform/code_page_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/text_codec.h"
#include "tests/support/reference_codec.h"

namespace vornel::platform {
namespace {

const CodePage kCodePages[] = {CodePage::Cp932, CodePage::EucJp};

// A result or the error's place, so that both readings compare in one assertion.
struct Failure {
  std::size_t offset;
  char32_t character;
  bool operator==(const Failure&) const = default;
};
using Outcome = std::variant<std::string, Failure>;

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  if (const auto* text = std::get_if<std::string>(&outcome)) {
    out << "\"";
    for (unsigned char c : *text) out << "\\x" << std::hex << int(c) << std::dec;
    return out << "\"";
  }
  const Failure& failure = std::get<Failure>(outcome);
  return out << "failure at " << failure.offset << " U+" << std::hex << unsigned(failure.character)
             << std::dec;
}

// Each reading returns its error rather than throwing it, so that the many sequences that do
// not read cost no exception each (slow in a sanitized build).
Outcome DirectDecode(std::string_view bytes, CodePage codePage) {
  std::string text;
  const std::optional<std::size_t> failure = DecodeCodePage(bytes, codePage, text);
  return failure ? Outcome(Failure{*failure, 0}) : Outcome(text);
}

test_support::ReferenceCodec& Reference() {
  static test_support::ReferenceCodec reference;
  return reference;
}

Outcome ReferenceDecode(std::string_view bytes, CodePage codePage) {
  std::string text;
  const auto failure = Reference().Decode(bytes, codePage, text);
  return failure ? Outcome(Failure{failure->offset, 0}) : Outcome(text);
}

// Writing into a new buffer and over the text itself (as vornel writes its output) must agree.
Outcome DirectEncode(std::string_view utf8, CodePage codePage) {
  std::string bytes;
  const std::optional<Unwritable> failure = EncodeCodePage(utf8, codePage, bytes);
  const Outcome outcome =
      failure ? Outcome(Failure{failure->characterIndex, failure->character}) : Outcome(bytes);
  std::string overwritten(utf8);
  const std::optional<Unwritable> inPlaceFailure = EncodeCodePageInPlace(overwritten, codePage);
  const Outcome inPlace =
      inPlaceFailure ? Outcome(Failure{inPlaceFailure->characterIndex, inPlaceFailure->character})
                     : Outcome(overwritten);
  EXPECT_EQ(inPlace, outcome) << CodePageName(codePage) << ", " << utf8.size() << " bytes";
  return outcome;
}

Outcome ReferenceEncode(std::string_view utf8, CodePage codePage) {
  std::string bytes;
  const auto failure = Reference().Encode(utf8, codePage, bytes);
  return failure ? Outcome(Failure{failure->offset, failure->character}) : Outcome(bytes);
}

std::string Utf8Of(char32_t code) {
  std::string utf8;
  AppendUtf8(utf8, code);
  return utf8;
}

// Every sequence of one and two bytes, and of three bytes after EUC-JP's 8F, alone and
// followed by a byte that a character may not end with, so that a cut-off sequence and one
// with a bad byte after it are both compared.
TEST(CodePageCodec, EveryShortSequenceReadsAsTheReferenceReadsIt) {
  ASSERT_TRUE(Reference().Available()) << "ICU's windows-31j or the C library's EUC-JP is missing";
  for (const CodePage codePage : kCodePages) {
    std::vector<std::string> sequences;
    for (int first = 0; first < 256; ++first) {
      sequences.push_back(std::string(1, char(first)));
      for (int second = 0; second < 256; ++second) {
        sequences.push_back({char(first), char(second)});
      }
    }
    if (codePage == CodePage::EucJp) {
      for (int second = 0; second < 256; ++second) {
        for (int third = 0; third < 256; ++third) {
          sequences.push_back({'\x8F', char(second), char(third)});
        }
      }
    }
    std::size_t read = 0;
    for (const std::string& sequence : sequences) {
      const Outcome direct = DirectDecode(sequence, codePage);
      ASSERT_EQ(direct, ReferenceDecode(sequence, codePage))
          << CodePageName(codePage) << " " << Outcome(sequence);
      read += std::holds_alternative<std::string>(direct);
    }
    EXPECT_GT(read, 7000u) << CodePageName(codePage);  // the tables were really built
  }
}

// Every character of the BMP, the one-way and default-ignorable ones included, and a sample
// of those beyond it, written alone and after another character.
TEST(CodePageCodec, EveryCharacterIsWrittenAsTheReferenceWritesIt) {
  for (const CodePage codePage : kCodePages) {
    std::vector<char32_t> codes;
    for (char32_t code = 0; code < 0x10000; ++code) {
      if (code < 0xD800 || code > 0xDFFF) codes.push_back(code);
    }
    for (char32_t code = 0x10000; code <= 0x10FFFF; code += 0x3F1) codes.push_back(code);
    for (const char32_t code : {U'\U000F0000', U'\U000FFFFD', U'\U00100000', U'\U0010FFFF'}) {
      codes.push_back(code);
    }
    std::size_t written = 0;
    for (const char32_t code : codes) {
      const std::string utf8 = Utf8Of(code);
      const Outcome direct = DirectEncode(utf8, codePage);
      ASSERT_EQ(direct, ReferenceEncode(utf8, codePage))
          << CodePageName(codePage) << " U+" << std::hex << unsigned(code);
      written += std::holds_alternative<std::string>(direct);
      if (code % 61 == 0) {
        const std::string after = "\xE3\x81\x82" + utf8;  // あ first: counted as one
        ASSERT_EQ(DirectEncode(after, codePage), ReferenceEncode(after, codePage));
      }
    }
    EXPECT_GT(written, 7000u) << CodePageName(codePage);
  }
}

// Texts longer than the codec's blocks, of characters, ASCII runs (with the control bytes that
// CP932 maps to one another) and random bytes, each fault at a random place.
TEST(CodePageCodec, RandomTextsReadAndWriteAsTheReferenceDoes) {
  std::mt19937 random(12);
  for (const CodePage codePage : kCodePages) {
    // The characters of the BMP that each code page writes and reads back as themselves.
    std::vector<std::string> characters;
    std::vector<std::string> encoded;
    for (char32_t code = 0x80; code < 0x10000; ++code) {
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      const Outcome written = ReferenceEncode(Utf8Of(code), codePage);
      const auto* bytes = std::get_if<std::string>(&written);
      if (bytes && ReferenceDecode(*bytes, codePage) == Outcome(Utf8Of(code))) {
        characters.push_back(Utf8Of(code));
        encoded.push_back(*bytes);
      }
    }
    std::vector<std::string> asciiRead(128);  // what each ASCII byte reads as
    for (int byte = 0; byte < 128; ++byte) {
      asciiRead[byte] =
          std::get<std::string>(ReferenceDecode(std::string(1, char(byte)), codePage));
    }
    const auto pick = [&](std::size_t size) { return std::size_t(random() % size); };
    for (int round = 0; round < 200; ++round) {
      std::string bytes;
      std::string utf8;
      const std::size_t length = pick(3) == 0 ? 1 + pick(40) : 4000 + pick(12000);
      while (bytes.size() < length) {
        switch (pick(8)) {
          case 0: {  // a run of ASCII, now and then with a control byte
            const std::size_t run = pick(60);
            for (std::size_t k = 0; k < run; ++k) {
              const char c = pick(50) == 0 ? "\x1A\x1C\x7F\t"[pick(4)] : char(' ' + pick(95));
              bytes += c;
              utf8 += asciiRead[static_cast<unsigned char>(c)];
            }
            break;
          }
          case 1:
            bytes += "\r\n";
            utf8 += "\r\n";
            break;
          default: {
            const std::size_t k = pick(characters.size());
            bytes += encoded[k];
            utf8 += characters[k];
          }
        }
      }
      const bool faulty = round % 2 == 1;
      if (faulty) {
        for (std::size_t faults = 1 + pick(3); faults > 0; --faults) {
          bytes[pick(bytes.size())] = char(random());
          utf8.insert(pick(utf8.size() + 1),
                      pick(2) ? Utf8Of(U'\u200B') : std::string(1, char(0x80 + pick(128))));
        }
      }
      ASSERT_EQ(DirectDecode(bytes, codePage), ReferenceDecode(bytes, codePage))
          << CodePageName(codePage) << " round " << round;
      ASSERT_EQ(DirectEncode(utf8, codePage), ReferenceEncode(utf8, codePage))
          << CodePageName(codePage) << " round " << round;
      if (!faulty) {
        EXPECT_EQ(DirectDecode(bytes, codePage), Outcome(utf8));
      }
    }
  }
}

}  // namespace
}  // namespace vornel::platform
