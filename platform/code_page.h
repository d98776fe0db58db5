#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornel::platform {

// The character sets that files are read and written in.
enum class CodePage {
  Utf8,
  Cp932,  // Windows-31J, the Japanese code page of Windows
  EucJp,
  // The locale's own character set when it is none of these (ISO-8859-1, KOI8-R, GB18030 ...),
  // read and written through ICU; its name is LocaleCodesetName().
  LocaleCodeset,
};

// The code page for a locale character set name as nl_langinfo(CODESET) reports it.
// UTF-8, and the C/POSIX locale's ASCII, give Utf8; Shift_JIS, SJIS, CP932, PCK and
// Windows-31J give Cp932; eucJP gives EucJp. Unknown names give Utf8.
// Example: CodePageForCodeset("SHIFT_JIS") == CodePage::Cp932.
CodePage CodePageForCodeset(std::string_view codeset);

// The system code page: that of the process locale (LC_ALL, LC_CTYPE, LANG), read once.
// A character set CodePageForCodeset does not know is LocaleCodeset when ICU has a converter
// for it, else Utf8; ASCII (the C and POSIX locales) is Utf8.
CodePage SystemCodePage();

// The name of the locale's character set as the locale gives it ("ISO-8859-1") when the
// system code page is LocaleCodeset; empty otherwise.
const std::string& LocaleCodesetName();

// The code page a user names on a command line: any name CodePageForCodeset knows ("utf-8",
// "cp932", "shift_jis", "sjis", "windows-31j", "ms932", "euc-jp", "ujis" ...); case, "-"
// and "_" are ignored; the locale's own character set by its name too. Unknown names give
// nothing.
std::optional<CodePage> CodePageFromName(std::string_view name);

// The canonical name of a code page: "utf-8", "cp932" or "euc-jp"; the locale's character set
// by its name in lower case ("iso-8859-1").
std::string_view CodePageName(CodePage codePage);

// How the bytes of a file become text and text becomes bytes.
struct TextEncoding {
  CodePage codePage = CodePage::Utf8;
  // When codePage is Utf8 and a file's bytes are not valid UTF-8, read them as CP932,
  // so that files written on Windows in the Japanese code page keep working.
  bool fallbackToCp932 = false;
  // Bytes that are valid UTF-8 are read as UTF-8 whatever codePage is (dictionaries: the
  // shipped samples are UTF-8, and work under every locale).
  bool utf8WhenValid = false;

  // The system code page, with the CP932 fallback when that is UTF-8.
  static TextEncoding System();
  // How dictionaries are read: System(), and valid UTF-8 as UTF-8.
  static TextEncoding ForDictionaries();
  // Exactly the given code page, with no fallback.
  static TextEncoding Exactly(CodePage codePage) { return {codePage, false, false}; }
};

}  // namespace vornel::platform
