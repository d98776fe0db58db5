/*
 * Converts between UTF-8 and other character sets through the C library's iconv, opening and
 * closing one descriptor per call. Decoding and encoding both go through Conversion::Run, which
 * feeds the whole input to iconv and appends each 4 KiB stack buffer of output to the string after
 * every call. Encoding then turns the byte offset where iconv stopped into the character and the
 * character index that Unwritable reports.
 */
#include "platform/iconv_codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

// An iconv conversion that closes itself.
class Conversion {
 public:
  // iconv_open takes the target set first, so Conversion("UTF-8", charset) decodes and
  // Conversion(charset, "UTF-8") encodes.
  Conversion(const std::string& to, const std::string& from)
      : descriptor_(iconv_open(to.c_str(), from.c_str())) {}
  ~Conversion() {
    if (Open()) iconv_close(descriptor_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool Open() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of input into output (replaced); returns the offset in input where it
  // stopped at a sequence it cannot convert, or nothing.
  std::optional<std::size_t> Run(std::string_view input, std::string& output) {
    if (!Open()) throw std::runtime_error("iconv cannot convert this character set");
    output.clear();
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[4096];
    for (;;) {
      char* out = buffer;
      std::size_t outLeft = sizeof buffer;
      // When no input is left (as with empty input), a null input pointer makes iconv only write
      // out its shift state; that returns no error with inLeft at 0, which ends the loop.
      const std::size_t result =
          iconv(descriptor_, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
      output.append(buffer, static_cast<std::size_t>(out - buffer));
      if (result != static_cast<std::size_t>(-1)) {
        if (inLeft == 0) break;
        continue;
      }
      // E2BIG only means the buffer filled; its bytes were already appended, so the loop calls
      // again for the rest. Any other error stops at in, which iconv leaves on the first byte it
      // could not convert.
      if (errno == E2BIG) continue;
      return static_cast<std::size_t>(in - input.data());
    }
    // The closing shift sequence of a stateful character set.
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(descriptor_, nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<std::size_t>(out - buffer));
    return std::nullopt;
  }

 private:
  iconv_t descriptor_;
};

// Decodes the UTF-8 character starting at at, and bytes past the end read as 0. Example: C3 A9
// gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xE9.
char32_t CodePointAt(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < utf8.size() ? char32_t(static_cast<unsigned char>(utf8[at + i])) : 0;
  };
  const char32_t lead = byte(0);
  if (lead < 0x80) return lead;
  if (lead < 0xE0) return ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
  if (lead < 0xF0) return ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  return ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
         (byte(3) & 0x3F);
}

}  // namespace

bool IconvKnows(const std::string& charset) {
  return Conversion("UTF-8", charset).Open() && Conversion(charset, "UTF-8").Open();
}

std::optional<std::size_t> IconvDecode(std::string_view bytes, const std::string& charset,
                                       std::string& text) {
  return Conversion("UTF-8", charset).Run(bytes, text);
}

std::optional<Unwritable> IconvEncode(std::string_view utf8, const std::string& charset,
                                      std::string& bytes) {
  // Text that is not valid UTF-8 first makes a round trip through UTF-16, and iconv is handed the
  // text that round trip makes of it.
  if (FirstInvalidUtf8(utf8) != std::string_view::npos) {
    return IconvEncode(Utf16ToUtf8(Utf8ToUtf16(utf8)), charset, bytes);
  }
  const std::optional<std::size_t> stop = Conversion(charset, "UTF-8").Run(utf8, bytes);
  if (!stop) return std::nullopt;
  std::size_t index = 0;
  // Counts the bytes before the stop that are not continuation bytes (10xxxxxx), which is the
  // number of characters before it. For "aé€" stopping at byte 3, index is 2.
  for (std::size_t i = 0; i < *stop; ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++index;
  }
  return Unwritable{CodePointAt(utf8, *stop), index};
}

}  // namespace vornel::platform
