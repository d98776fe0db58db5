/*
 * Maps character-set names to CodePage values. Each name is normalized (lower case, with '-' and
 * '_' dropped) and looked up in one alias table. SystemCodePage reads the process locale's
 * character set once. When ICU can open a set the table lacks, SystemCodePage stores its name and
 * returns LocaleCodeset; LocaleCodesetName, CodePageFromName and CodePageName read that stored
 * name, so each of them goes through SystemCodePage first.
 */
#include "platform/code_page.h"

#include <langinfo.h>
#include <unicode/ucnv.h>

#include <cctype>
#include <clocale>
#include <string>

namespace vornel::platform {
namespace {

// Lower case with '-' and '_' removed, so "Shift_JIS", "shift-jis" and "SHIFTJIS" compare equal.
std::string NormalizedName(std::string_view name) {
  std::string normalized;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    // The cast to unsigned char keeps bytes above 0x7F out of the negative range, where
    // std::tolower is undefined.
    normalized += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return normalized;
}

// Every name a code page goes by, as a locale's character set or on a command line,
// normalized. One table, so that a name the locale accepts is accepted on a command line too.
struct CodePageAlias {
  std::string_view name;
  CodePage codePage;
};
constexpr CodePageAlias kAliases[] = {
    {"utf8", CodePage::Utf8},     {"shiftjis", CodePage::Cp932}, {"sjis", CodePage::Cp932},
    {"cp932", CodePage::Cp932},   {"pck", CodePage::Cp932},      {"windows31j", CodePage::Cp932},
    {"mscp932", CodePage::Cp932}, {"ms932", CodePage::Cp932},    {"eucjp", CodePage::EucJp},
    {"eucjpms", CodePage::EucJp}, {"ujis", CodePage::EucJp},
};

std::optional<CodePage> FindAlias(std::string_view name) {
  const std::string normalized = NormalizedName(name);
  for (const CodePageAlias& alias : kAliases) {
    // For example "Windows-31J" normalizes to "windows31j" and matches Cp932; the search stops at
    // the first equal entry.
    if (alias.name == normalized) return alias.codePage;
  }
  return std::nullopt;
}

std::string& LocaleCodesetStorage() {
  // Written only by SystemCodePage's one-time initializer, and only for the LocaleCodeset case, so
  // it stays empty under UTF-8, CP932, EUC-JP and ASCII locales.
  static std::string name;
  return name;
}

bool IsAscii(std::string_view codeset) {
  const std::string normalized = NormalizedName(codeset);
  // An empty codeset, as nl_langinfo may report, is treated as ASCII and so ends up as Utf8.
  return normalized == "ansix3.41968" || normalized == "ascii" || normalized == "usascii" ||
         normalized == "646" || normalized.empty();
}

bool IcuHasConverter(const std::string& codeset) {
  UErrorCode status = U_ZERO_ERROR;
  // The converter is opened only to learn whether ICU knows the name, then closed at once.
  UConverter* converter = ucnv_open(codeset.c_str(), &status);
  if (converter != nullptr) ucnv_close(converter);
  return U_SUCCESS(status) && converter != nullptr;
}

}  // namespace

CodePage CodePageForCodeset(std::string_view codeset) {
  return FindAlias(codeset).value_or(CodePage::Utf8);
}

CodePage SystemCodePage() {
  // A function-local static, so setlocale and nl_langinfo run once per process, on the first call;
  // later locale changes are not seen.
  static const CodePage systemCodePage = [] {
    // Only the character set is wanted; LC_CTYPE alone keeps number formatting untouched.
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    if (const std::optional<CodePage> known = FindAlias(codeset)) return *known;
    // Order matters: ASCII ("ANSI_X3.4-1968" under the C locale) and sets ICU cannot convert fall
    // back to Utf8 before any name is stored.
    if (IsAscii(codeset) || !IcuHasConverter(codeset)) return CodePage::Utf8;
    LocaleCodesetStorage() = codeset;
    return CodePage::LocaleCodeset;
  }();
  return systemCodePage;
}

const std::string& LocaleCodesetName() {
  // Called for its side effect of filling the stored name on first use.
  SystemCodePage();
  return LocaleCodesetStorage();
}

std::optional<CodePage> CodePageFromName(std::string_view name) {
  if (const std::optional<CodePage> known = FindAlias(name)) return known;
  const std::string& locale = LocaleCodesetName();
  // The empty check keeps an empty name from matching when no locale set is stored; normalizing
  // both sides lets "iso_8859_1" match a locale's "ISO-8859-1".
  if (!locale.empty() && NormalizedName(locale) == NormalizedName(name)) {
    return CodePage::LocaleCodeset;
  }
  return std::nullopt;
}

std::string_view CodePageName(CodePage codePage) {
  switch (codePage) {
    case CodePage::Utf8:
      return "utf-8";
    case CodePage::Cp932:
      return "cp932";
    case CodePage::EucJp:
      return "euc-jp";
    case CodePage::LocaleCodeset: {
      // Only the case is changed, so "ISO-8859-1" becomes "iso-8859-1" with its dashes kept.
      static const std::string lowerCase = [] {
        std::string name = LocaleCodesetName();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
      }();
      return lowerCase;
    }
  }
  // Reached only for a value outside the enumeration.
  return "utf-8";
}

TextEncoding TextEncoding::System() {
  const CodePage codePage = SystemCodePage();
  // The CP932 fallback is switched on only when the system code page is Utf8; utf8WhenValid starts
  // false.
  return {codePage, codePage == CodePage::Utf8, false};
}

TextEncoding TextEncoding::ForDictionaries() {
  TextEncoding encoding = System();
  encoding.utf8WhenValid = true;
  return encoding;
}

}  // namespace vornel::platform
