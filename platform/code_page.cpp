#include "platform/code_page.h"

#include <langinfo.h>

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
    if (alias.name == normalized) return alias.codePage;
  }
  return std::nullopt;
}

}  // namespace

CodePage CodePageForCodeset(std::string_view codeset) {
  return FindAlias(codeset).value_or(CodePage::Utf8);
}

CodePage SystemCodePage() {
  static const CodePage systemCodePage = [] {
    // Only the character set is wanted; LC_CTYPE alone keeps number formatting untouched.
    std::setlocale(LC_CTYPE, "");
    return CodePageForCodeset(nl_langinfo(CODESET));
  }();
  return systemCodePage;
}

std::optional<CodePage> CodePageFromName(std::string_view name) {
  return FindAlias(name);
}

std::string_view CodePageName(CodePage codePage) {
  switch (codePage) {
    case CodePage::Utf8:
      return "utf-8";
    case CodePage::Cp932:
      return "cp932";
    case CodePage::EucJp:
      return "euc-jp";
  }
  return "utf-8";
}

TextEncoding TextEncoding::System() {
  const CodePage codePage = SystemCodePage();
  return {codePage, codePage == CodePage::Utf8};
}

}  // namespace vornel::platform
