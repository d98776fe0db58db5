#include "cli/dictionary_lines.h"

#include <string_view>
#include <utility>

#include "browser/engine/dictionary_reader.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace vornel::cli {
namespace {

using Kind = DictionaryFileLine::Kind;

DictionaryFileLines ReadAsConverter(const std::filesystem::path& path,
                                    const platform::TextEncoding& encoding) {
  std::vector<std::pair<std::size_t, platform::DecodeError>> undecodable;
  const std::vector<std::string> lines = platform::ReadTextModeLines(
      path, encoding, [&](std::size_t index, const platform::DecodeError& error) {
        undecodable.emplace_back(index, error);
      });
  DictionaryFileLines result;
  std::size_t nextBad = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DictionaryFileLine line;
    line.number = i + 1;
    if (nextBad < undecodable.size() && undecodable[nextBad].first == i) {
      line.kind = Kind::Undecodable;
      line.badByteOffset = undecodable[nextBad].second.byteOffset();
      line.codePage = undecodable[nextBad].second.codePage();
      ++nextBad;
    } else {
      line.text = lines[i];
      converter::DictionaryLine parsed = converter::ParseDictionaryLine(line.text);
      if (parsed.isPair) {
        line.kind = Kind::Pair;
        line.key = std::move(parsed.key);
        line.value = std::move(parsed.value);
        line.separator = parsed.separator;
      } else {
        line.kind = converter::IsCommentLine(line.text) ? Kind::Comment : Kind::NoSeparator;
      }
    }
    result.push_back(std::move(line));
  }
  return result;
}

// Where a browser line begins in the lines an editor shows, which end at LF only: walked
// forward line by line, so that the whole file is looked at once.
class EditorPosition {
 public:
  explicit EditorPosition(std::u16string_view text) : text_(text) {}

  // Moves to the offset (not before the last one) and sets the line and column there.
  void MoveTo(std::size_t offset, DictionaryFileLine& line) {
    for (; at_ < offset; ++at_) {
      if (text_[at_] == u'\n') {
        ++line_;
        columnUnits_ = 0;
      } else if (!IsLowSurrogate(text_[at_])) {
        ++columnUnits_;
      }
    }
    line.number = line_;
    line.column = columnUnits_ == 0 ? 0 : columnUnits_ + 1;
  }

 private:
  static bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

  std::u16string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t columnUnits_ = 0;  // characters since the last LF
};

// The number of the line that holds the end of the decoded text: lines before it plus one.
std::size_t LineAtEndOf(std::u16string_view decoded) {
  const std::size_t complete = browser::SplitDictionaryLines(decoded).size();
  if (decoded.empty()) return 1;
  const char16_t last = decoded.back();
  return last == u'\r' || last == u'\n' ? complete + 1 : complete;
}

DictionaryFileLines ReadAsBrowser(const std::filesystem::path& path,
                                  const platform::TextEncoding& encoding) {
  // The browser decodes the whole file in one code page before it reads any line.
  const std::string bytes = platform::ReadFileBytes(path);
  const platform::CodePage codePage = platform::ResolveDecoding(bytes, encoding);
  std::u16string text;
  std::optional<platform::DecodeError> failure;
  try {
    text = platform::DecodeToUtf16(bytes, codePage);
  } catch (const platform::DecodeError& error) {
    failure = error;
    // What comes before the bad byte is still read, so that its lines are checked too.
    text = platform::DecodeToUtf16(std::string_view(bytes).substr(0, error.byteOffset()), codePage);
  }

  DictionaryFileLines result;
  const std::vector<std::u16string_view> lines = browser::SplitDictionaryLines(text);
  // Lines cut by the bad byte are left to the error line.
  const std::size_t complete = failure ? LineAtEndOf(text) - 1 : lines.size();
  EditorPosition position(text);
  for (std::size_t i = 0; i < complete && i < lines.size(); ++i) {
    const std::u16string_view view = lines[i];
    DictionaryFileLine line;
    const auto start = static_cast<std::size_t>(view.data() - text.data());
    position.MoveTo(start, line);
    line.text = platform::Utf16ToUtf8(view);
    const std::size_t end = start + view.size();
    line.endsInLoneCarriageReturn = end < text.size() && text[end] == u'\r' &&
                                    (end + 1 >= text.size() || text[end + 1] != u'\n');
    browser::DictionaryLine parsed = browser::ParseDictionaryLine(view);
    switch (parsed.kind) {
      case browser::DictionaryLine::Kind::Comment:
        line.kind = Kind::Comment;
        break;
      case browser::DictionaryLine::Kind::Pair:
        line.kind = Kind::Pair;
        line.key = platform::Utf16ToUtf8(parsed.key);
        line.value = platform::Utf16ToUtf8(parsed.value);
        break;
      case browser::DictionaryLine::Kind::NoSeparator:
        line.kind = Kind::NoSeparator;
        break;
    }
    result.push_back(std::move(line));
  }
  if (failure) {
    DictionaryFileLine line;
    position.MoveTo(text.size(), line);
    line.column = 0;  // the error names the byte's offset in the file
    line.kind = Kind::Undecodable;
    line.badByteOffset = failure->byteOffset();
    line.codePage = failure->codePage();
    result.push_back(std::move(line));
  }
  return result;
}

}  // namespace

DictionaryFileLines ReadDictionaryFileLines(const std::filesystem::path& path,
                                            DictionaryRules rules,
                                            const platform::TextEncoding& encoding) {
  return rules == DictionaryRules::Converter ? ReadAsConverter(path, encoding)
                                             : ReadAsBrowser(path, encoding);
}

}  // namespace vornel::cli
