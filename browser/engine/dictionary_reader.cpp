/*
 * Reads a dictionary file into Pairs for a browser window. The whole file is read and decoded to
 * UTF-16 first, then split by SplitDictionaryLines, each line sorted by ParseDictionaryLine, and
 * the pair lines stored in file order. A process-wide flag held through DictionaryFileSlot lets
 * only one reading run at a time, and the slot's destructor gives it back on every return.
 */
#include "browser/engine/dictionary_reader.h"

#include <string>

#include "platform/file_error.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace vornel::browser {
namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kTab = u'\t';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';

bool IsSpace(char16_t c) {
  return c == kSpace || c == kIdeographicSpace;
}

// The single file through which every window reads its dictionary. Taking it is opening
// the file; it is given back when the reading ends, however it ends.
class DictionaryFileSlot {
 public:
  // A slot is taken only when no other slot holds the flag. busy_ is set either way, but only the
  // slot that took it clears it, so a refused slot leaves the running reading's claim in place.
  DictionaryFileSlot() : taken_(!busy_) { busy_ = true; }
  ~DictionaryFileSlot() {
    if (taken_) busy_ = false;
  }
  DictionaryFileSlot(const DictionaryFileSlot&) = delete;
  DictionaryFileSlot& operator=(const DictionaryFileSlot&) = delete;

  bool taken() const { return taken_; }

 private:
  // Every window lives on the one user-interface thread.
  static inline bool busy_ = false;
  bool taken_;
};

std::string Where(const std::filesystem::path& path) {
  return path.string() + ": ";
}

}  // namespace

std::vector<std::u16string_view> SplitDictionaryLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break: after a CR, a following LF is skipped. Example: u"a\r\nb" gives
    // u"a" and u"b", while u"a\n\rb" gives u"a", an empty line, then u"b".
    if (text[end] == kCarriageReturn && start < text.size() && text[start] == kLineFeed) ++start;
  }
  return lines;
}

DictionaryLine ParseDictionaryLine(std::u16string_view line) {
  DictionaryLine parsed;
  if (!line.empty() && (line.front() == u'#' || line.front() == u';' || line.front() == u'\'')) {
    parsed.kind = DictionaryLine::Kind::Comment;
    return parsed;
  }
  std::size_t separator = std::u16string_view::npos;
  // A SPACE anywhere wins over a TAB, even over a TAB that comes earlier in the line; the TAB is
  // looked for only when the line has no SPACE.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (IsSpace(line[i])) {
      separator = i;
      break;
    }
  }
  if (separator == std::u16string_view::npos) separator = line.find(kTab);
  // kind stays at its default, NoSeparator, which the reader treats as a failure.
  if (separator == std::u16string_view::npos) return parsed;
  parsed.kind = DictionaryLine::Kind::Pair;
  parsed.key = line.substr(0, separator);
  parsed.value = line.substr(separator + 1);
  return parsed;
}

std::optional<ConvertFailure> ReadDictionary(const std::filesystem::path& path, Pairs& pairs,
                                             const AfterPairLine& afterPairLine,
                                             const platform::TextEncoding& encoding) {
  pairs.Count = 0;
  const DictionaryFileSlot slot;
  if (!slot.taken()) {
    return ConvertFailure{Where(path) + "別の辞書を読み込んでいる間は辞書ファイルを開けません。"};
  }

  std::u16string text;
  try {
    const std::string bytes = platform::ReadFileBytes(path);
    try {
      text = platform::DecodeTextToUtf16(bytes, encoding);
    } catch (const platform::DecodeError& error) {
      return ConvertFailure{Where(path) + platform::DecodeErrorReason(error)};
    }
  } catch (const platform::FileError& error) {
    return ConvertFailure{Where(path) + error.reason()};
  }

  std::size_t lineNumber = 0;
  for (const std::u16string_view line : SplitDictionaryLines(text)) {
    ++lineNumber;
    // Both lists are resized to Count + 1 before the line is parsed, so a comment line also makes
    // room, and a comment after the last pair leaves one spare entry.
    const auto entries = static_cast<std::size_t>(pairs.Count) + 1;
    pairs.Keys.resize(entries);
    pairs.Values.resize(entries);

    DictionaryLine parsed = ParseDictionaryLine(line);
    if (parsed.kind == DictionaryLine::Kind::Comment) continue;
    if (parsed.kind == DictionaryLine::Kind::NoSeparator) {
      return ConvertFailure{Where(path) + std::to_string(lineNumber) +
                            " 行目に区切りの空白もタブもありません" +
                            (line.empty() ? "(空の行です)。" : "。")};
    }
    pairs.Keys[static_cast<std::size_t>(pairs.Count)] = std::move(parsed.key);
    pairs.Values[static_cast<std::size_t>(pairs.Count)] = std::move(parsed.value);
    ++pairs.Count;
    // The callback runs only after the pair is stored and counted, so a cancelled reading keeps
    // the pair it has just read.
    if (afterPairLine && !afterPairLine()) {
      return ConvertFailure{Where(path) + "辞書の読み込みは取り消されました。"};
    }
  }
  return std::nullopt;
}

}  // namespace vornel::browser
