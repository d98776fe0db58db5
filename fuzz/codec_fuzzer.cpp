// Decoding and encoding in each code page: CP932 and EUC-JP read and write as converters
// outside vornel's tables do (ICU's windows-31j for CP932, the C library's iconv for EUC-JP);
// what decodes encodes back to the same text, and with the memory of its reading to the same
// bytes; what encodes decodes back to the text it came from (nothing dropped on the way),
// except the characters written one way.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/code_page_codec.h"
#include "platform/source_encoding_memory.h"
#include "platform/text_codec.h"
#include "tests/support/reference_codec.h"

namespace {

using vornel::platform::CodePage;

vornel::test_support::ReferenceCodec& Reference() {
  static vornel::test_support::ReferenceCodec reference;
  if (!reference.Available()) vornel::fuzz::Fail("the reference converters are missing");
  return reference;
}

// The text has a character that the code page writes one way (read back as another).
bool HasOneWayCharacter(std::string_view utf8, CodePage codePage) {
  if (codePage == CodePage::Utf8) return false;
  const auto& oneWay = codePage == CodePage::Cp932 ? vornel::test_support::kCp932OneWay
                                                   : vornel::test_support::kEucJpOneWay;
  for (const auto& [character, bytes] : oneWay) {
    std::string encoded;
    vornel::platform::AppendUtf8(encoded, character);
    if (utf8.find(encoded) != std::string_view::npos) return true;
  }
  return false;
}

// The legacy code pages against the reference, in both directions.
void CompareWithReference(std::string_view bytes, CodePage codePage) {
  std::string text;
  std::string expected;
  const auto failure = vornel::platform::DecodeCodePage(bytes, codePage, text);
  const auto expectedFailure = Reference().Decode(bytes, codePage, expected);
  if (failure.has_value() != expectedFailure.has_value()) {
    vornel::fuzz::Fail("decoding and the reference disagree on whether the bytes read");
  }
  if (failure && *failure != expectedFailure->offset) {
    vornel::fuzz::Fail("decoding stops elsewhere than the reference");
  }
  if (!failure && text != expected) vornel::fuzz::Fail("decoding differs from the reference");

  std::string encoded;
  const auto unwritable = vornel::platform::EncodeCodePage(bytes, codePage, encoded);
  const auto expectedUnwritable = Reference().Encode(bytes, codePage, expected);
  if (unwritable.has_value() != expectedUnwritable.has_value()) {
    vornel::fuzz::Fail("encoding and the reference disagree on whether the text is writable");
  }
  if (unwritable && (unwritable->character != expectedUnwritable->character ||
                     unwritable->characterIndex != expectedUnwritable->offset)) {
    vornel::fuzz::Fail("encoding names another character than the reference");
  }
  if (!unwritable && encoded != expected) vornel::fuzz::Fail("encoding differs from the reference");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornel;
  fuzz::FuzzInput input(data, size);
  const CodePage codePage = static_cast<CodePage>(input.Byte() % 3);
  const std::string_view bytes = input.Rest();

  if (codePage != CodePage::Utf8) CompareWithReference(bytes, codePage);

  // Bytes of the code page -> text -> bytes -> the same text; with the memory of the reading,
  // the same bytes unless the text had two codes of one character.
  try {
    platform::SourceEncodingMemory memory;
    const std::string text = platform::DecodeToUtf8(bytes, codePage, &memory);
    if (!platform::IsValidUtf8(text)) fuzz::Fail("decoding gave invalid UTF-8");
    if (platform::DecodeToUtf16(bytes, codePage) != platform::Utf8ToUtf16(text)) {
      fuzz::Fail("UTF-8 and UTF-16 decoding differ");
    }
    std::string encoded;
    std::string exact;
    try {
      encoded = platform::EncodeFromUtf8(text, codePage);
      exact = platform::EncodeFromUtf8(text, codePage, &memory);
    } catch (const platform::EncodeError&) {
      fuzz::Fail("a decoded text cannot be written back in its code page");
    }
    if (codePage != CodePage::Utf8 && memory.Mixed().empty() && exact != bytes) {
      fuzz::Fail("a text written back with its reading's memory changed its bytes");
    }
    // A text that starts with U+FEFF, written as UTF-8, reads back as a byte order mark.
    std::string_view expected = text;
    if (codePage == CodePage::Utf8 && expected.starts_with("\xEF\xBB\xBF")) {
      expected.remove_prefix(3);
    }
    if (platform::DecodeToUtf8(encoded, codePage) != expected ||
        platform::DecodeToUtf8(exact, codePage) != expected) {
      fuzz::Fail("writing a decoded text back changed it");
    }
  } catch (const platform::DecodeError& error) {
    if (error.byteOffset() > bytes.size()) fuzz::Fail("decode error past the end");
  }

  // Text -> bytes of the code page -> the same text, or an error naming a character.
  if (platform::IsValidUtf8(bytes)) {
    if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes)) != bytes) {
      fuzz::Fail("UTF-8 -> UTF-16 -> UTF-8 changed the text");
    }
    try {
      const std::string encoded = platform::EncodeFromUtf8(bytes, codePage);
      std::string_view text = bytes;
      // A byte order mark at the start is dropped on reading UTF-8, by design.
      if (codePage == CodePage::Utf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
      if (!HasOneWayCharacter(text, codePage) &&
          platform::DecodeToUtf8(encoded, codePage) != text) {
        fuzz::Fail("encoding dropped or changed a character");
      }
    } catch (const platform::EncodeError&) {
    } catch (const platform::DecodeError&) {
      fuzz::Fail("an encoded text does not decode");
    }
  }
  return 0;
}
