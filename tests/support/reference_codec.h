#pragma once

// CP932 and EUC-JP read and written by converters other than vornel's own tables, for tests
// and fuzzing to compare with: CP932 by ICU's strict converter one character at a time, with
// the single bytes Windows reads and ICU does not; EUC-JP by the C library's iconv. Both with
// the one-way writes of the characters the two code pages read differently from one JIS X
// 0208 code (the wave dash family), listed here by hand.
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/code_page.h"
#include "platform/text_codec.h"

namespace vornel::test_support {

// Where a reading or writing stopped: a byte offset (character 0) or a character's index.
struct ReferenceFailure {
  std::size_t offset;
  char32_t character;
  bool operator==(const ReferenceFailure&) const = default;
};

// CP932's single bytes that Windows reads and ICU's table does not.
inline constexpr std::pair<char, char32_t> kWindowsCp932Singles[] = {
    {'\x80', 0x0080}, {'\xA0', 0xF8F0}, {'\xFD', 0xF8F1}, {'\xFE', 0xF8F2}, {'\xFF', 0xF8F3}};

// Characters written one way: the other code page's reading of the same JIS X 0208 code.
inline constexpr std::pair<char32_t, std::string_view> kCp932OneWay[] = {
    {0x301C, "\x81\x60"}, {0x2016, "\x81\x61"}, {0x2212, "\x81\x7C"}, {0x00A2, "\x81\x91"},
    {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"}};
inline constexpr std::pair<char32_t, std::string_view> kEucJpOneWay[] = {
    {0xFF5E, "\xA1\xC1"}, {0x2225, "\xA1\xC2"}, {0xFF0D, "\xA1\xDD"}, {0xFFE0, "\xA1\xF1"},
    {0xFFE1, "\xA1\xF2"}, {0xFFE2, "\xA2\xCC"}};

class ReferenceCodec {
 public:
  ReferenceCodec() {
    UErrorCode status = U_ZERO_ERROR;
    icu_ = ucnv_open("windows-31j", &status);
    ucnv_setToUCallBack(icu_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(icu_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(icu_, false);
    fromEucJp_ = iconv_open("WCHAR_T", "EUC-JP");
    toEucJp_ = iconv_open("EUC-JP", "WCHAR_T");
  }
  ~ReferenceCodec() {
    ucnv_close(icu_);
    iconv_close(fromEucJp_);
    iconv_close(toEucJp_);
  }
  ReferenceCodec(const ReferenceCodec&) = delete;
  ReferenceCodec& operator=(const ReferenceCodec&) = delete;

  bool Available() const {
    return icu_ != nullptr && fromEucJp_ != reinterpret_cast<iconv_t>(-1) &&
           toEucJp_ != reinterpret_cast<iconv_t>(-1);
  }

  // The text the bytes read as, or where reading stops.
  std::optional<ReferenceFailure> Decode(std::string_view bytes, platform::CodePage codePage,
                                         std::string& text) {
    text.clear();
    return codePage == platform::CodePage::Cp932 ? DecodeCp932(bytes, text)
                                                 : DecodeEucJp(bytes, text);
  }

  // The bytes the text is written as (what is not UTF-8 read as U+FFFD), or the first
  // character that cannot be written.
  std::optional<ReferenceFailure> Encode(std::string_view utf8, platform::CodePage codePage,
                                         std::string& bytes) {
    bytes.clear();
    const std::u16string units = platform::Utf8ToUtf16(utf8);
    std::size_t index = 0;
    for (std::size_t i = 0; i < units.size(); ++index) {
      char32_t code = units[i++];
      if (code >= 0xD800 && code < 0xDC00 && i < units.size()) {
        code = 0x10000 + ((code - 0xD800) << 10) + (units[i++] - 0xDC00);
      }
      if (!EncodeOne(code, codePage, bytes)) return ReferenceFailure{index, code};
    }
    return std::nullopt;
  }

 private:
  static bool IsCp932Lead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  }

  std::optional<ReferenceFailure> DecodeCp932(std::string_view bytes, std::string& text) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      bool windowsSingle = false;
      for (const auto& [single, code] : kWindowsCp932Singles) {
        if (bytes[i] == single) {
          platform::AppendUtf8(text, code);
          windowsSingle = true;
        }
      }
      if (windowsSingle) {
        ++i;
        continue;
      }
      const std::size_t length = IsCp932Lead(byte) ? 2 : 1;
      if (i + length > bytes.size()) return ReferenceFailure{i, 0};
      const std::string_view character = bytes.substr(i, length);
      UChar units[4];
      UChar* target = units;
      const char* source = character.data();
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(icu_);
      ucnv_toUnicode(icu_, &target, units + 4, &source, character.data() + character.size(),
                     nullptr, true, &status);
      if (U_FAILURE(status) || target != units + 1) return ReferenceFailure{i, 0};
      platform::AppendUtf8(text, units[0]);
      i += length;
    }
    return std::nullopt;
  }

  std::optional<ReferenceFailure> DecodeEucJp(std::string_view bytes, std::string& text) {
    iconv(fromEucJp_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
      wchar_t out[256];
      char* target = reinterpret_cast<char*>(out);
      std::size_t outLeft = sizeof out;
      const std::size_t result = iconv(fromEucJp_, &in, &inLeft, &target, &outLeft);
      for (const wchar_t* w = out; w < reinterpret_cast<wchar_t*>(target); ++w) {
        platform::AppendUtf8(text, static_cast<char32_t>(*w));
      }
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        return ReferenceFailure{static_cast<std::size_t>(in - bytes.data()), 0};
      }
    }
    return std::nullopt;
  }

  bool EncodeOne(char32_t code, platform::CodePage codePage, std::string& bytes) {
    const bool cp932 = codePage == platform::CodePage::Cp932;
    if (cp932) {
      for (const auto& [single, windows] : kWindowsCp932Singles) {
        if (code == windows) {
          bytes += single;
          return true;
        }
      }
    }
    if (TryEncode(code, cp932, bytes)) return true;
    for (const auto& [character, oneWay] : cp932 ? kCp932OneWay : kEucJpOneWay) {
      if (code == character) {
        bytes += oneWay;
        return true;
      }
    }
    return false;
  }

  bool TryEncode(char32_t code, bool cp932, std::string& bytes) {
    char out[8];
    if (cp932) {
      UChar units[2];
      int32_t count = 0;
      if (code >= 0x10000) {
        units[count++] = static_cast<UChar>(0xD800 + ((code - 0x10000) >> 10));
        units[count++] = static_cast<UChar>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        units[count++] = static_cast<UChar>(code);
      }
      const UChar* source = units;
      char* target = out;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(icu_);
      ucnv_fromUnicode(icu_, &target, out + sizeof out, &source, units + count, nullptr, true,
                       &status);
      if (U_FAILURE(status) || target == out) return false;
      bytes.append(out, static_cast<std::size_t>(target - out));
      return true;
    }
    iconv(toEucJp_, nullptr, nullptr, nullptr, nullptr);
    wchar_t wide = static_cast<wchar_t>(code);
    char* in = reinterpret_cast<char*>(&wide);
    std::size_t inLeft = sizeof wide;
    char* target = out;
    std::size_t outLeft = sizeof out;
    if (iconv(toEucJp_, &in, &inLeft, &target, &outLeft) == static_cast<std::size_t>(-1)) {
      return false;
    }
    // Only what reads back as itself: the C library also writes U+00A5 and U+203E as the
    // ASCII bytes 5C and 7E, which vornel does not.
    const std::string_view written(out, static_cast<std::size_t>(target - out));
    std::string readBack;
    std::string expected;
    platform::AppendUtf8(expected, code);
    if (DecodeEucJp(written, readBack) || readBack != expected) return false;
    bytes += written;
    return true;
  }

  UConverter* icu_ = nullptr;
  iconv_t fromEucJp_;
  iconv_t toEucJp_;
};

}  // namespace vornel::test_support
