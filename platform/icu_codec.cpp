/*
 * Strict conversions between Unicode text and legacy code pages through ICU converters.
 * StrictConverter keeps one converter per thread for CP932, one for EUC-JP and one shared by every
 * other code page. Each converter is opened once with stopping callbacks and no fallbacks, and is
 * reset before each use. Decode and IcuEncode run a single flushing conversion into a buffer sized
 * up front. When ICU stops, they turn where it stopped into a byte offset, or into the character
 * and its index. The ToUtf16/FromUtf8 pair wraps them and throws instead.
 */
#include "platform/icu_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/icu_converter.h"
#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

// Stops at every character the code page cannot hold. ICU's own stopping callback lets
// default-ignorable characters (U+200B, U+FEFF, U+00AD, variation selectors...) through as if
// they were nothing, which would drop them from the written text without a word.
extern "C" void StopAtEveryUnmappedCharacter(const void*, UConverterFromUnicodeArgs*, const UChar*,
                                             int32_t, UChar32, UConverterCallbackReason,
                                             UErrorCode*) {}

// A converter that stops at the first byte sequence or character it cannot convert, so that
// nothing is replaced silently.
IcuConverter OpenStrictConverter(CodePage codePage) {
  UErrorCode status = U_ZERO_ERROR;
  IcuConverter converter(ucnv_open(IcuConverterName(codePage), &status));
  if (U_FAILURE(status)) throw std::runtime_error("ICU converter unavailable");
  // With this callback, bytes that do not convert end ucnv_toUnicode with a failure instead of
  // becoming a substitute character.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), StopAtEveryUnmappedCharacter, nullptr, nullptr, nullptr,
                        &status);
  // Without fallbacks, a character that has only a one-way mapping in the table counts as
  // unmappable too.
  ucnv_setFallback(converter.get(), false);
  return converter;
}

// The strict converter of a code page, opened once per thread (opening one costs more than
// converting a line) and reset for each use.
UConverter* StrictConverter(CodePage codePage) {
  thread_local IcuConverter cp932;
  thread_local IcuConverter eucJp;
  thread_local IcuConverter locale;
  // CP932 and EUC-JP get their own slots, and every other code page shares the third.
  IcuConverter& converter = codePage == CodePage::Cp932   ? cp932
                            : codePage == CodePage::EucJp ? eucJp
                                                          : locale;
  if (!converter) converter = OpenStrictConverter(codePage);
  // Clears any state a previous conversion left on this thread's converter, such as a sequence it
  // stopped inside.
  ucnv_reset(converter.get());
  return converter.get();
}

std::optional<std::size_t> Decode(std::string_view bytes, CodePage codePage, std::u16string& text) {
  UConverter* const converter = StrictConverter(codePage);
  // Holds one UTF-16 unit per input byte plus one; after a successful run it is trimmed to what
  // was written.
  text.assign(bytes.size() + 1, u'\0');
  const char* source = bytes.data();
  const char* const sourceLimit = bytes.data() + bytes.size();
  UChar* target = reinterpret_cast<UChar*>(text.data());
  UErrorCode status = U_ZERO_ERROR;
  // flush is true, so a sequence cut off at the end of bytes also counts as a failure.
  ucnv_toUnicode(converter, &target, reinterpret_cast<UChar*>(text.data()) + text.size(), &source,
                 sourceLimit, nullptr, true, &status);
  if (U_FAILURE(status)) {
    char invalid[8];
    int8_t invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    // source has already moved past the offending bytes, and ucnv_getInvalidChars returns them so
    // they can be stepped back over. Example: with 3 bytes consumed and a 2-byte invalid sequence,
    // the offset reported is 1.
    ucnv_getInvalidChars(converter, invalid, &invalidLength, &ignored);
    const auto consumed = static_cast<std::size_t>(source - bytes.data());
    const auto bad = static_cast<std::size_t>(invalidLength > 0 ? invalidLength : 0);
    return consumed >= bad ? consumed - bad : 0;
  }
  text.resize(static_cast<std::size_t>(target - reinterpret_cast<UChar*>(text.data())));
  return std::nullopt;
}

}  // namespace

const char* IcuConverterName(CodePage codePage) {
  switch (codePage) {
    case CodePage::Cp932:
      return "windows-31j";
    case CodePage::EucJp:
      return "EUC-JP";
    case CodePage::LocaleCodeset:
      return LocaleCodesetName().c_str();
    case CodePage::Utf8:
      break;
  }
  return "UTF-8";
}

std::optional<std::size_t> IcuDecode(std::string_view bytes, CodePage codePage,
                                     std::u16string& text) {
  return Decode(bytes, codePage, text);
}

std::optional<Unwritable> IcuEncode(std::string_view utf8, CodePage codePage, std::string& bytes) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  UConverter* const converter = StrictConverter(codePage);
  // Allows up to four bytes per UTF-16 unit, plus slack.
  bytes.assign(utf16.size() * 4 + 16, '\0');
  const UChar* source = reinterpret_cast<const UChar*>(utf16.data());
  const UChar* const sourceLimit = source + utf16.size();
  char* target = bytes.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &source, sourceLimit, nullptr,
                   true, &status);
  if (U_FAILURE(status)) {
    UChar invalid[4];
    int8_t invalidLength = 4;
    UErrorCode ignored = U_ZERO_ERROR;
    // The character ICU could not write comes back as its UTF-16 units: either one unit or a
    // surrogate pair, which is rebuilt below. For example, D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600.
    ucnv_getInvalidUChars(converter, invalid, &invalidLength, &ignored);
    char32_t character = invalidLength > 0 ? invalid[0] : 0xFFFD;
    if (invalidLength == 2) {
      character =
          0x10000 + ((char32_t(invalid[0]) - 0xD800) << 10) + (char32_t(invalid[1]) - 0xDC00);
    }
    // source is past the unwritable character, so stepping back over its units leaves only the
    // units before it.
    const auto consumedUnits =
        static_cast<std::size_t>(source - reinterpret_cast<const UChar*>(utf16.data()) -
                                 (invalidLength > 0 ? invalidLength : 0));
    std::size_t characterIndex = 0;
    for (std::size_t i = 0; i < consumedUnits; ++i) {
      // Every unit except a trail surrogate starts a character, so this counts the code points
      // before the stop.
      if ((utf16[i] & 0xFC00) != 0xDC00) ++characterIndex;
    }
    return Unwritable{character, characterIndex};
  }
  bytes.resize(static_cast<std::size_t>(target - bytes.data()));
  return std::nullopt;
}

std::u16string IcuDecodeToUtf16(std::string_view bytes, CodePage codePage) {
  std::u16string text;
  if (const auto failure = IcuDecode(bytes, codePage, text)) throw DecodeError(codePage, *failure);
  return text;
}

std::string IcuEncodeFromUtf8(std::string_view utf8, CodePage codePage) {
  std::string bytes;
  if (const auto failure = IcuEncode(utf8, codePage, bytes)) {
    throw EncodeError(codePage, failure->character, failure->characterIndex);
  }
  return bytes;
}

}  // namespace vornel::platform
