#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "converter/window/text_mode_text.h"
#include "platform/code_page.h"
#include "platform/source_encoding_memory.h"

namespace vornel::converter {

// How the window's text is kept in a file: what Open found, what Save writes.
struct TextForm {
  platform::CodePage codePage = platform::CodePage::Utf8;
  bool byteOrderMark = false;  // a UTF-8 file that began with one gets it back
  LineBreak lineBreak = LineBreak::Lf;
  // False for a file whose last line had no line break: Save leaves it off again.
  bool endsWithLineBreak = true;
  // Which code each character with several codes was read from (CP932's duplicates): Save
  // in the same code page writes them back with those codes.
  platform::SourceEncodingMemory codes;

  // Text that came from no file: the locale's code page, LF.
  static TextForm ForNewText();
};

// How the status bar names a code page and a line break.
// Examples: "UTF-8", "UTF-8 (BOM付き)", "Shift_JIS (CP932)", "EUC-JP"; "LF", "CR+LF".
std::string CodePageLabel(platform::CodePage codePage, bool byteOrderMark);
std::string LineBreakLabel(LineBreak lineBreak);

// A text file as Open puts it in the source pane.
struct OpenedText {
  std::string paneText;  // JoinOpenedLines of its text-mode lines
  TextForm form;
};

// Reads a file for the source pane: in codePage when one is given, else in the system code
// page with its CP932 fallback. Throws platform::FileError when the file cannot be read or
// holds bytes that the code page cannot read (the reason names the offset).
OpenedText ReadOpenedText(const std::filesystem::path& path,
                          std::optional<platform::CodePage> codePage);

// The file bytes that Save writes for a pane text in form: its CR LF line breaks become
// form.lineBreak (SavedFileText), the last one is left off when the opened file had none,
// a byte order mark leads when the form has one, and characters the file was read with
// from one of several codes get that code again. Throws platform::EncodeError naming the
// first character that the code page cannot hold.
// Example: ("a\r\nb\r\n", {Cp932, no mark, CrLf, endsWithLineBreak false}) gives "a\r\nb".
std::string SavedFileBytes(std::string_view paneText, const TextForm& form);

// Writes SavedFileBytes to path, replacing the file whole or not at all. Throws
// platform::FileError (an unwritable character's reason names it; nothing is written).
void WriteSavedText(const std::filesystem::path& path, std::string_view paneText,
                    const TextForm& form);

}  // namespace vornel::converter
