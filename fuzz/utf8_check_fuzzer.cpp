// The UTF-8 check against the plain definition, one character at a time.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/utf8_check.h"

namespace {

// Length of the valid character at s[i] by the definition: shortest form, no surrogate,
// nothing above U+10FFFF; 0 when there is none.
std::size_t ReferenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned lead = byte(i);
  std::size_t length;
  char32_t code;
  if (lead < 0x80) return 1;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::size_t ReferenceFirstInvalid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = ReferenceLength(s, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (platform::FirstInvalidUtf8(bytes) != ReferenceFirstInvalid(bytes)) {
    fuzz::Fail("FirstInvalidUtf8 differs from the definition");
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (platform::Utf8CharLength(bytes, i) != ReferenceLength(bytes, i)) {
      fuzz::Fail("Utf8CharLength differs from the definition");
    }
  }
  return 0;
}
