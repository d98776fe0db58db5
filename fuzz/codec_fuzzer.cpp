// Decoding and encoding in each code page: what decodes must encode back to the same text,
// and what encodes must decode back to the text it came from (nothing dropped on the way).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornel;
  using platform::CodePage;
  fuzz::FuzzInput input(data, size);
  const CodePage codePage = static_cast<CodePage>(input.Byte() % 3);
  const std::string_view bytes = input.Rest();

  // Bytes of the code page -> text -> bytes -> the same text.
  try {
    const std::string text = platform::DecodeToUtf8(bytes, codePage);
    if (!platform::IsValidUtf8(text)) fuzz::Fail("decoding gave invalid UTF-8");
    if (platform::DecodeToUtf16(bytes, codePage) != platform::Utf8ToUtf16(text)) {
      fuzz::Fail("UTF-8 and UTF-16 decoding differ");
    }
    std::string encoded;
    try {
      encoded = platform::EncodeFromUtf8(text, codePage);
    } catch (const platform::EncodeError&) {
      fuzz::Fail("a decoded text cannot be written back in its code page");
    }
    // A text that starts with U+FEFF, written as UTF-8, reads back as a byte order mark.
    std::string_view expected = text;
    if (codePage == CodePage::Utf8 && expected.starts_with("\xEF\xBB\xBF")) {
      expected.remove_prefix(3);
    }
    if (platform::DecodeToUtf8(encoded, codePage) != expected) {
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
      if (platform::DecodeToUtf8(encoded, codePage) != text) {
        fuzz::Fail("encoding dropped or changed a character");
      }
    } catch (const platform::EncodeError&) {
    } catch (const platform::DecodeError&) {
      fuzz::Fail("an encoded text does not decode");
    }
  }
  return 0;
}
