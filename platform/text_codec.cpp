#include "platform/text_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

const char* IcuConverterName(CodePage codePage) {
  switch (codePage) {
    case CodePage::Cp932:
      return "windows-31j";
    case CodePage::EucJp:
      return "EUC-JP";
    case CodePage::Utf8:
      break;
  }
  return "UTF-8";
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte sequence or character it cannot convert, so that
// nothing is replaced silently.
Converter OpenStrictConverter(CodePage codePage) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(IcuConverterName(codePage), &status));
  if (U_FAILURE(status)) throw std::runtime_error("ICU converter unavailable");
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  ucnv_setFallback(converter.get(), false);
  return converter;
}

std::u16string IcuDecode(std::string_view bytes, CodePage codePage) {
  Converter converter = OpenStrictConverter(codePage);
  std::u16string out(bytes.size() + 1, u'\0');
  const char* source = bytes.data();
  const char* const sourceLimit = bytes.data() + bytes.size();
  UChar* target = reinterpret_cast<UChar*>(out.data());
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter.get(), &target, reinterpret_cast<UChar*>(out.data()) + out.size(),
                 &source, sourceLimit, nullptr, true, &status);
  if (U_FAILURE(status)) {
    char invalid[8];
    int8_t invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
    const auto consumed = static_cast<std::size_t>(source - bytes.data());
    const auto bad = static_cast<std::size_t>(invalidLength > 0 ? invalidLength : 0);
    throw DecodeError(codePage, consumed >= bad ? consumed - bad : 0);
  }
  out.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(out.data())));
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

DecodeError::DecodeError(CodePage codePage, std::size_t byteOffset)
    : std::runtime_error("bytes at offset " + std::to_string(byteOffset) + " are not " +
                         std::string(CodePageName(codePage)) + " text"),
      codePage_(codePage),
      byteOffset_(byteOffset) {}

EncodeError::EncodeError(CodePage codePage, char32_t character, std::size_t characterIndex)
    : std::runtime_error("the character " + DescribeCharacter(character) +
                         " cannot be written in " + std::string(CodePageName(codePage))),
      codePage_(codePage),
      character_(character),
      characterIndex_(characterIndex) {}

bool IsValidUtf8(std::string_view bytes) {
  return FirstInvalidUtf8(bytes) == std::string_view::npos;
}

CodePage ResolveDecoding(std::string_view bytes, const TextEncoding& encoding) {
  if (encoding.codePage == CodePage::Utf8 && encoding.fallbackToCp932 && !IsValidUtf8(bytes)) {
    return CodePage::Cp932;
  }
  return encoding.codePage;
}

std::string DecodeToUtf8(std::string_view bytes, CodePage codePage) {
  if (codePage == CodePage::Utf8) {
    std::size_t skipped = 0;
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
      skipped = kUtf8ByteOrderMark.size();
      bytes.remove_prefix(skipped);
    }
    const std::size_t invalid = FirstInvalidUtf8(bytes);
    if (invalid != std::string_view::npos) throw DecodeError(codePage, invalid + skipped);
    return std::string(bytes);
  }
  return Utf16ToUtf8(IcuDecode(bytes, codePage));
}

std::u16string DecodeToUtf16(std::string_view bytes, CodePage codePage) {
  if (codePage == CodePage::Utf8) return Utf8ToUtf16(DecodeToUtf8(bytes, codePage));
  return IcuDecode(bytes, codePage);
}

std::string EncodeFromUtf8(std::string_view utf8, CodePage codePage) {
  if (codePage == CodePage::Utf8) return std::string(utf8);
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  Converter converter = OpenStrictConverter(codePage);
  std::string out(utf16.size() * 4 + 16, '\0');
  const UChar* source = reinterpret_cast<const UChar*>(utf16.data());
  const UChar* const sourceLimit = source + utf16.size();
  char* target = out.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter.get(), &target, out.data() + out.size(), &source, sourceLimit, nullptr,
                   true, &status);
  if (U_FAILURE(status)) {
    UChar invalid[4];
    int8_t invalidLength = 4;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidUChars(converter.get(), invalid, &invalidLength, &ignored);
    char32_t character = invalidLength > 0 ? invalid[0] : 0xFFFD;
    if (invalidLength == 2) {
      character =
          0x10000 + ((char32_t(invalid[0]) - 0xD800) << 10) + (char32_t(invalid[1]) - 0xDC00);
    }
    const auto consumedUnits =
        static_cast<std::size_t>(source - reinterpret_cast<const UChar*>(utf16.data()) -
                                 (invalidLength > 0 ? invalidLength : 0));
    std::size_t characterIndex = 0;
    for (std::size_t i = 0; i < consumedUnits; ++i) {
      if ((utf16[i] & 0xFC00) != 0xDC00) ++characterIndex;
    }
    throw EncodeError(codePage, character, characterIndex);
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

std::string DescribeCharacter(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string description = code;
  if (character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0)) {
    description += " (";
    AppendUtf8(description, character);
    description += ")";
  }
  return description;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    std::size_t length = Utf8CharLength(utf8, i);
    if (length == 0) {  // not expected for decoded text; keep the byte visible, never drop it
      out += u'\uFFFD';
      ++i;
      continue;
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace vornel::platform
