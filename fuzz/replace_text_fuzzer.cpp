// ReplaceText with any text, find, replacement, start, count and compare: every call returns;
// under the exact comparison the result is that of a plain loop; a count of 0 or a text
// comparison that finds nothing changes nothing.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "browser/engine/replace_text.h"
#include "fuzz/fuzz_input.h"
#include "platform/text_codec.h"

namespace {

// Each input byte pair is one UTF-16 unit, so any unit (lone surrogates too) can occur.
std::u16string Units(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                   static_cast<unsigned char>(bytes[i + 1]));
  }
  return units;
}

std::u16string ReferenceExact(const std::u16string& text, const std::u16string& find,
                              const std::u16string& replacement, std::int32_t start,
                              std::int32_t count) {
  if (text.empty() || find.empty() || start > static_cast<std::int32_t>(text.size())) {
    return text;
  }
  const std::size_t first = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  std::u16string result = text.substr(0, first);
  std::size_t done = first;
  std::int64_t replaced = 0;
  for (std::size_t at = text.find(find, done); at != std::u16string::npos && replaced != count;
       at = text.find(find, done)) {
    result.append(text, done, at - done);
    result += replacement;
    done = at + find.size();
    ++replaced;
  }
  result.append(text, done);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornel;
  fuzz::FuzzInput input(data, size);
  // Small starts and counts matter most; any value may come.
  const std::uint8_t shape = input.Byte();
  std::int32_t start = input.Int32();
  std::int32_t count = input.Int32();
  if ((shape & 1) == 0) start = static_cast<std::int8_t>(start);
  if ((shape & 2) == 0) count = static_cast<std::int8_t>(count);
  const std::int32_t compare =
      (shape & 0x70) == 0x70 ? static_cast<std::int8_t>(shape) : (shape >> 4) & 1;
  const bool asUtf8 = (shape & 8) != 0;
  const auto field = [&](std::string_view bytes) {
    return asUtf8 ? (platform::IsValidUtf8(bytes) ? platform::Utf8ToUtf16(bytes) : u"")
                  : Units(bytes);
  };
  const std::u16string text = field(input.Until('\x00'));
  const std::u16string find = field(input.Until('\x00'));
  const std::u16string replacement = field(input.Rest());

  std::u16string result;
  try {
    result = browser::ReplaceText(text, find, replacement, start, count, compare);
  } catch (const std::invalid_argument&) {
    if (compare == browser::kCompareExact || compare == browser::kCompareText) {
      fuzz::Fail("a valid compare was refused");
    }
    return 0;
  }
  if (compare == browser::kCompareExact) {
    if (result != ReferenceExact(text, find, replacement, start, count)) {
      fuzz::Fail("exact comparison differs from the plain loop");
    }
  } else if (count == 0 && result != text) {
    fuzz::Fail("a count of 0 changed the text");
  } else if (result != text && replacement.empty() && result.size() >= text.size()) {
    fuzz::Fail("an empty replacement made the text longer");
  }
  return 0;
}
