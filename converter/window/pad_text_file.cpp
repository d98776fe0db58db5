/*
 * Converts between a file's bytes and the source pane's text, and keeps in a TextForm how the file
 * was stored so that Save can write it back the same way. ReadOpenedText decodes the bytes and
 * records the code page, byte order mark, line-break style, final line break and per-character
 * codes. It then rebuilds each line with CR LF. SavedFileBytes reverses this using the form, and
 * WriteSavedText adds the replacing write.
 */
#include "converter/window/pad_text_file.h"

#include <string_view>
#include <vector>

#include "platform/file_error.h"
#include "platform/output_file.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace vornel::converter {
namespace {

constexpr char kEndOfFile = '\x1A';
// Every pane line ends in CR LF whatever the file used. SavedFileBytes turns them back into
// form.lineBreak.
constexpr std::string_view kPaneLineBreak = "\r\n";

}  // namespace

TextForm TextForm::ForNewText() {
  TextForm form;
  form.codePage = platform::SystemCodePage();
  return form;
}

std::string CodePageLabel(platform::CodePage codePage, bool byteOrderMark) {
  switch (codePage) {
    case platform::CodePage::Utf8:
      return byteOrderMark ? "UTF-8 (BOM付き)" : "UTF-8";
    case platform::CodePage::Cp932:
      return "Shift_JIS (CP932)";
    case platform::CodePage::EucJp:
      return "EUC-JP";
    case platform::CodePage::LocaleCodeset:
      return platform::LocaleCodesetName();
  }
  // Reached only for a value outside the listed enumerators.
  return std::string(platform::CodePageName(codePage));
}

std::string LineBreakLabel(LineBreak lineBreak) {
  return lineBreak == LineBreak::CrLf ? "CR+LF" : "LF";
}

OpenedText ReadOpenedText(const std::filesystem::path& path,
                          std::optional<platform::CodePage> codePage) {
  std::string bytes = platform::ReadFileBytes(path);
  // Text mode ends the text at 0x1A: what follows is neither read nor written back.
  if (const std::size_t end = bytes.find(kEndOfFile); end != std::string::npos) bytes.resize(end);

  const platform::TextEncoding encoding =
      codePage ? platform::TextEncoding::Exactly(*codePage) : platform::TextEncoding::System();
  OpenedText opened;
  // The code page that actually decodes: the given one, or the system one or its fallback as
  // ResolveDecoding picks. This must be set before the byte-order-mark check, which depends on it.
  opened.form.codePage = platform::ResolveDecoding(bytes, encoding);
  opened.form.byteOrderMark = opened.form.codePage == platform::CodePage::Utf8 &&
                              std::string_view(bytes).starts_with(platform::kUtf8ByteOrderMark);
  opened.form.lineBreak = LineBreakOfFile(bytes);
  // An empty file counts as ending in a line break, so Save keeps the pane's last CR LF.
  opened.form.endsWithLineBreak = bytes.empty() || bytes.back() == '\n';
  std::string text;
  try {
    text = platform::DecodeText(bytes, encoding, &opened.form.codes);
  } catch (const platform::DecodeError& error) {
    // Rethrown as FileError so that the failure names the file.
    throw platform::FileError(path, platform::DecodeErrorReason(error));
  }
  const std::vector<std::string_view> lines = platform::SplitTextModeLines(text);
  // Each line gains at most one CR beyond the text's own LF, plus slack. Example: "a\nb" (3 units,
  // 2 lines) becomes "a\r\nb\r\n", 6 units, within the reserved 7.
  opened.paneText.reserve(text.size() + lines.size() + 2);
  for (const std::string_view line : lines) {
    opened.paneText += line;
    opened.paneText += kPaneLineBreak;
  }
  return opened;
}

std::string SavedFileBytes(std::string_view paneText, const TextForm& form) {
  if (!form.endsWithLineBreak && paneText.ends_with(kPaneLineBreak)) {
    paneText.remove_suffix(kPaneLineBreak.size());
  }
  std::string bytes =
      platform::EncodeFromUtf8(SavedFileText(paneText, form.lineBreak), form.codePage,
                               form.codes.codePage() == form.codePage ? &form.codes : nullptr);
  if (form.byteOrderMark && form.codePage == platform::CodePage::Utf8) {
    // The mark is added after encoding, so it never passes through the encoder.
    bytes.insert(0, platform::kUtf8ByteOrderMark);
  }
  return bytes;
}

void WriteSavedText(const std::filesystem::path& path, std::string_view paneText,
                    const TextForm& form) {
  std::string bytes;
  try {
    // Encoding happens before any write, so an unwritable character leaves the old file untouched.
    bytes = SavedFileBytes(paneText, form);
  } catch (const platform::EncodeError& error) {
    throw platform::FileError(path, platform::EncodeErrorReason(error));
  }
  platform::WriteFileReplacing(path, bytes);
}

}  // namespace vornel::converter
