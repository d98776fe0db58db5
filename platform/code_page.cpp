#include "platform/code_page.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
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

}  // namespace

CodePage CodePageForCodeset(std::string_view codeset) {
  const std::string name = NormalizedName(codeset);
  static constexpr std::array kCp932Names = {"shiftjis",   "sjis",    "cp932", "pck",
                                             "windows31j", "mscp932", "ms932"};
  static constexpr std::array kEucJpNames = {"eucjp", "eucjpms", "ujis"};
  if (std::find(kCp932Names.begin(), kCp932Names.end(), name) != kCp932Names.end()) {
    return CodePage::Cp932;
  }
  if (std::find(kEucJpNames.begin(), kEucJpNames.end(), name) != kEucJpNames.end()) {
    return CodePage::EucJp;
  }
  return CodePage::Utf8;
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
  const std::string normalized = NormalizedName(name);
  if (normalized == "utf8") return CodePage::Utf8;
  if (normalized == "cp932" || normalized == "shiftjis" || normalized == "sjis" ||
      normalized == "windows31j") {
    return CodePage::Cp932;
  }
  if (normalized == "eucjp") return CodePage::EucJp;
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
  }
  return "utf-8";
}

TextEncoding TextEncoding::System() {
  const CodePage codePage = SystemCodePage();
  return {codePage, codePage == CodePage::Utf8};
}

}  // namespace vornel::platform
