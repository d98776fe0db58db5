#pragma once

#include <optional>
#include <string_view>

namespace vornel::platform {

// The character sets that files are read and written in.
enum class CodePage {
  Utf8,
  Cp932,  // Windows-31J, the Japanese code page of Windows
  EucJp,
};

// The code page for a locale character set name as nl_langinfo(CODESET) reports it.
// UTF-8, and the C/POSIX locale's ASCII, give Utf8; Shift_JIS, SJIS, CP932, PCK and
// Windows-31J give Cp932; eucJP gives EucJp. Unknown names give Utf8.
// Example: CodePageForCodeset("SHIFT_JIS") == CodePage::Cp932.
CodePage CodePageForCodeset(std::string_view codeset);

// The system code page: that of the process locale (LC_ALL, LC_CTYPE, LANG), read once.
CodePage SystemCodePage();

// The code page a user names on a command line: any name CodePageForCodeset knows ("utf-8",
// "cp932", "shift_jis", "sjis", "windows-31j", "ms932", "euc-jp", "ujis" ...); case, "-"
// and "_" are ignored. Unknown names give nothing.
std::optional<CodePage> CodePageFromName(std::string_view name);

// The canonical name of a code page: "utf-8", "cp932" or "euc-jp".
std::string_view CodePageName(CodePage codePage);

// How the bytes of a file become text and text becomes bytes.
struct TextEncoding {
  CodePage codePage = CodePage::Utf8;
  // When codePage is Utf8 and a file's bytes are not valid UTF-8, read them as CP932,
  // so that files written on Windows in the Japanese code page keep working.
  bool fallbackToCp932 = false;

  // The system code page, with the CP932 fallback when that is UTF-8.
  static TextEncoding System();
  // Exactly the given code page, with no fallback.
  static TextEncoding Exactly(CodePage codePage) { return {codePage, false}; }
};

}  // namespace vornel::platform
