/*
 * Checks each dictionary given on the command line by reading it with the chosen program's reader
 * and turning what LineChecker finds into report lines. LineChecker first looks at each line on
 * its own under the converter's or the browser's rules, and compares that with how the other
 * program reads the same bytes. It then looks at how the pairs act on each other in the order they
 * are applied. All findings collect in one list that Run sorts by line and column and moves out,
 * so each checker is run once. Only findings marked as errors set the report's foundError.
 */
#include "cli/dictionary_check.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "browser/engine/dictionary_reader.h"
#include "cli/batch_conversion.h"
#include "cli/dictionary_argument.h"
#include "cli/dictionary_lines.h"
#include "cli/locale_text.h"
#include "cli/messages.h"
#include "converter/engine/dictionary_loader.h"
#include "platform/file_error.h"
#include "platform/text_codec.h"

namespace vornel::cli {
namespace {

using Kind = DictionaryFileLine::Kind;

// One finding: where it is, as DictionaryFileLine counts lines and columns; whether it is an error
// rather than a warning; and its message, already in the process's language.
struct Problem {
  std::size_t line = 0;
  std::size_t column = 0;  // 0: the line as a whole
  bool error = false;
  std::string message;
};

// Builds the findings for one dictionary; it keeps a reference to the lines, which must outlive
// Run, and the string_view keys of its maps point into those lines' strings.
class LineChecker {
 public:
  LineChecker(const DictionaryFileLines& lines, DictionaryRules rules)
      : lines_(lines), rules_(rules) {}

  std::vector<Problem> Run() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (rules_ == DictionaryRules::Converter) {
        CheckConverterLine(lines_[i]);
      } else {
        CheckBrowserLine(i);
      }
    }
    CheckPairs();
    // stable_sort keeps findings with the same line and column in the order they were added, so a
    // line's own findings stay ahead of the pair findings at the same place.
    std::stable_sort(problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) {
      return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return std::move(problems_);
  }

 private:
  void Add(std::size_t line, bool error, MessageId id,
           std::initializer_list<std::string_view> args = {}) {
    AddAt(line, 0, error, id, args);
  }

  void AddAt(std::size_t line, std::size_t column, bool error, MessageId id,
             std::initializer_list<std::string_view> args = {}) {
    problems_.push_back({line, column, error, Text(id, args)});
  }

  // The bad byte is reported counted from 1, so a badByteOffset of 0 is shown as 1.
  void CheckUndecodable(const DictionaryFileLine& line) {
    Add(line.number, true, MessageId::CheckUndecodable,
        {std::to_string(line.badByteOffset + 1), platform::CodePageName(line.codePage)});
  }

  void CheckConverterLine(const DictionaryFileLine& line) {
    switch (line.kind) {
      case Kind::Undecodable:
        CheckUndecodable(line);
        return;
      case Kind::NoSeparator:
        // The converter skips an empty line silently; only a non-empty line without separator gets
        // a warning.
        if (!line.text.empty()) Add(line.number, false, MessageId::CheckNoSeparatorIgnored);
        return;
      case Kind::Pair:
        CheckEscapeBeforeSeparator(line);
        break;
      case Kind::Comment:
        break;
    }
    // Without a CR the browser reads the same single line, so only a pair needs its cut compared;
    // with a CR the split check is left out and the pieces are compared instead.
    if (line.text.find('\r') == std::string::npos) {
      if (line.kind == Kind::Pair) CheckSplit(line.number, line.text);
      return;
    }
    Add(line.number, false, MessageId::CheckLoneCarriageReturn);
    // The browser ends the line at that CR: what follows is a line of its own there.
    const std::u16string text = platform::Utf8ToUtf16(line.text);
    const auto pieces = browser::SplitDictionaryLines(text);
    // Piece 0 starts where the converter's line starts, so only later pieces can begin a line the
    // browser reads differently; the loop stops at the first piece that differs, so a line gets at
    // most one such warning.
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      // Example: for "ab\r#c" the second piece has the three characters "ab\r" before it, so its
      // column is 4.
      const std::size_t column = CharactersBefore(text, pieces[k]) + 1;
      if (CompareComments(line.kind == Kind::Comment, browser::ParseDictionaryLine(pieces[k]).kind,
                          line.number, column)) {
        break;
      }
    }
  }

  // The characters of text before the piece, which lies inside it.
  static std::size_t CharactersBefore(std::u16string_view text, std::u16string_view piece) {
    const std::u16string_view before =
        text.substr(0, static_cast<std::size_t>(piece.data() - text.data()));
    // Low surrogates are not counted, so a character outside the BMP counts once, the same way
    // EditorPosition counts columns.
    return static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](char16_t unit) {
      return unit < 0xDC00 || unit > 0xDFFF;
    }));
  }

  // Warns when one program reads a comment where the other reads a pair; true if it did.
  bool CompareComments(bool converterComment, browser::DictionaryLine::Kind browserKind,
                       std::size_t lineNumber, std::size_t column) {
    const bool browserComment = browserKind == browser::DictionaryLine::Kind::Comment;
    const bool browserPair = browserKind == browser::DictionaryLine::Kind::Pair;
    if (converterComment && browserPair) {
      AddAt(lineNumber, column, false, MessageId::CheckCommentOnlyForConverter);
      return true;
    }
    if (!converterComment && browserComment) {
      AddAt(lineNumber, column, false, MessageId::CheckCommentOnlyForBrowser);
      return true;
    }
    // A browser line without separator is neither comment nor pair, so it never gives a warning
    // here.
    return false;
  }

  // Warns when both programs read a whole line as a pair but cut it in different places,
  // such as "a b<TAB>c": the converter's key is "a b", the browser's "a".
  void CheckSplit(std::size_t lineNumber, std::string_view text) {
    const converter::DictionaryLine asConverter = converter::ParseDictionaryLine(text);
    const browser::DictionaryLine asBrowser =
        browser::ParseDictionaryLine(platform::Utf8ToUtf16(text));
    // A line that only one of the programs reads as a pair is left to the other checks.
    if (!asConverter.isPair || asBrowser.kind != browser::DictionaryLine::Kind::Pair) return;
    // The browser's key is the line up to its separator, as it stands in the file.
    const std::string browserKey = platform::Utf16ToUtf8(asBrowser.key);
    // The converter's separator offset is taken in the raw text before escapes, so it compares
    // byte for byte with the length of the browser's UTF-8 key; the converter's key, after
    // escapes, could not be compared this way.
    if (browserKey.size() == asConverter.separator) return;
    Add(lineNumber, false, MessageId::CheckSplitDifferently,
        {VisibleText(asConverter.key), VisibleText(browserKey)});
  }

  void CheckEscapeBeforeSeparator(const DictionaryFileLine& line) {
    const std::string_view beforeSeparator = std::string_view(line.text).substr(0, line.separator);
    // Each backslash before the separator is tried together with the byte after it; a sequence
    // that ReplaceEscapes changes is an escape inside the key. Only the first one is reported per
    // line, and a backslash right before the separator gives a one-byte sequence.
    for (std::size_t at = beforeSeparator.find('\\'); at != std::string_view::npos;
         at = beforeSeparator.find('\\', at + 1)) {
      const std::string_view sequence = beforeSeparator.substr(at, 2);
      if (converter::ReplaceEscapes(sequence) != sequence) {
        Add(line.number, false, MessageId::CheckEscapeBeforeSeparator,
            {sequence, VisibleText(line.key)});
        return;
      }
    }
  }

  void CheckBrowserLine(std::size_t index) {
    const DictionaryFileLine& line = lines_[index];
    switch (line.kind) {
      case Kind::Undecodable:
        CheckUndecodable(line);
        return;
      case Kind::NoSeparator:
        // For the browser a line without separator is an error, because reading stops there; an
        // empty line gets its own message. The break lets the line-end checks below still run for
        // it.
        AddAt(
            line.number, line.column, true,
            line.text.empty() ? MessageId::CheckEmptyLineStops : MessageId::CheckNoSeparatorStops);
        break;
      case Kind::Pair:
      case Kind::Comment:
        break;
    }
    if (line.text.find('\n') != std::string::npos) {
      AddAt(line.number, line.column, false, MessageId::CheckLineFeedInLine);
    }
    if (line.endsInLoneCarriageReturn) {
      AddAt(line.number, line.column, false, MessageId::CheckLoneCarriageReturn);
    }
    // After a lone CR the converter reads on: this line is part of the one its group began.
    std::size_t first = index;
    while (first > 0 && lines_[first - 1].endsInLoneCarriageReturn) --first;
    // first is the browser line that began the converter's line. Example: with lines A, B, C where
    // A and B end in a lone CR, C's first is A, so C is compared with the converter's reading of
    // A's text as a comment or not.
    if (first != index) {
      const browser::DictionaryLine::Kind kind =
          line.kind == Kind::Comment ? browser::DictionaryLine::Kind::Comment
          : line.kind == Kind::Pair  ? browser::DictionaryLine::Kind::Pair
                                     : browser::DictionaryLine::Kind::NoSeparator;
      CompareComments(converter::IsCommentLine(lines_[first].text), kind, line.number, line.column);
    } else if (line.kind == Kind::Pair && !line.endsInLoneCarriageReturn) {
      // The cut is compared only for a browser line that is also a whole converter line: not begun
      // after a lone CR and not ending in one.
      CheckSplit(line.number, line.text);
    }
  }

  // What the pairs do to each other, in the order they are applied.
  void CheckPairs() {
    // Indexes from here on count into this list, in the order the pairs are applied.
    std::vector<const DictionaryFileLine*> pairs;
    for (const DictionaryFileLine& line : lines_) {
      if (line.kind == Kind::Pair) pairs.push_back(&line);
    }
    // Every pair index of each key, in order; the lengths keys come in.
    std::unordered_map<std::string_view, std::vector<std::size_t>> pairsWithKey;
    std::set<std::size_t> keyLengths;
    // All keys are gathered first, so the later-key search below can see pairs not yet reached;
    // empty keys are left out.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::string_view key = pairs[i]->key;
      if (key.empty()) continue;
      pairsWithKey[key].push_back(i);
      keyLengths.insert(key.size());
    }

    // These hold only what comes before pair i: the first pair of each value and of each key, and
    // the lengths of those keys.
    std::unordered_map<std::string_view, std::size_t> firstWithValue;
    std::set<std::size_t> earlierLengths;
    std::unordered_map<std::string_view, std::size_t> firstWithKey;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const DictionaryFileLine& pair = *pairs[i];
      const std::string_view key = pair.key;
      if (key.empty()) {
        AddAt(pair.number, pair.column, false, MessageId::CheckEmptyKey);
      } else if (auto earlier = firstWithKey.find(key); earlier != firstWithKey.end()) {
        AddAt(pair.number, pair.column, false, MessageId::CheckRepeatedKey,
              {VisibleText(key), std::to_string(pairs[earlier->second]->number)});
      } else {
        if (auto shadow = FindEarlierKeyInside(key, earlierLengths, firstWithKey)) {
          AddAt(pair.number, pair.column, false, MessageId::CheckShadowedKey,
                {VisibleText(pairs[*shadow]->key), std::to_string(pairs[*shadow]->number)});
        }
        firstWithKey.emplace(key, i);
        earlierLengths.insert(key.size());
      }

      // Every value is searched, whatever was reported about its key, even when the key is empty.
      if (auto later = FindLaterKeyInside(pair.value, i, keyLengths, pairsWithKey)) {
        AddAt(pair.number, pair.column, false, MessageId::CheckValueHoldsLaterKey,
              {VisibleText(pairs[*later]->key), std::to_string(pairs[*later]->number)});
      }

      // Empty values are never reported as repeated.
      if (pair.value.empty()) continue;
      const auto [earlierValue, isNew] = firstWithValue.emplace(pair.value, i);
      if (!isNew) {
        AddAt(pair.number, pair.column, false, MessageId::CheckRepeatedValue,
              {VisibleText(pair.value), std::to_string(pairs[earlierValue->second]->number)});
      }
    }
  }

  // The earliest pair whose key (shorter than this one) occurs inside it.
  static std::optional<std::size_t> FindEarlierKeyInside(
      std::string_view key, const std::set<std::size_t>& lengths,
      const std::unordered_map<std::string_view, std::size_t>& firstWithKey) {
    std::optional<std::size_t> found;
    for (const std::size_t length : lengths) {
      // lengths is sorted upward, so the loop ends at the first length not shorter than key; a key
      // of equal length would be this key itself, which is reported as repeated instead.
      if (length >= key.size()) break;
      // Example: with earlier keys "b" (pair 0) and "ab" (pair 2), key "abc" finds "b" at length 1
      // and "ab" at length 2 and keeps the smaller index, 0.
      for (std::size_t at = 0; at + length <= key.size(); ++at) {
        const auto hit = firstWithKey.find(key.substr(at, length));
        if (hit != firstWithKey.end() && (!found || hit->second < *found)) found = hit->second;
      }
    }
    return found;
  }

  // The first pair after `after` whose key occurs in the value.
  static std::optional<std::size_t> FindLaterKeyInside(
      std::string_view value, std::size_t after, const std::set<std::size_t>& lengths,
      const std::unordered_map<std::string_view, std::vector<std::size_t>>& pairsWithKey) {
    std::optional<std::size_t> found;
    for (const std::size_t length : lengths) {
      // A key as long as the value can still match all of it, so only a longer length ends the
      // loop.
      if (length > value.size()) break;
      for (std::size_t at = 0; at + length <= value.size(); ++at) {
        const auto hit = pairsWithKey.find(value.substr(at, length));
        if (hit == pairsWithKey.end()) continue;
        // Each index list is ascending because it was filled in pair order, so upper_bound gives
        // the first pair strictly after `after`, and the pair is never its own match. Example:
        // pairs 0 "a"→"xb" and 1 "b"→"c": for pair 0, "b" in "xb" lists [1], which gives 1.
        const auto next = std::upper_bound(hit->second.begin(), hit->second.end(), after);
        if (next != hit->second.end() && (!found || *next < *found)) found = *next;
      }
    }
    return found;
  }

  const DictionaryFileLines& lines_;
  DictionaryRules rules_;
  std::vector<Problem> problems_;
};

}  // namespace

DictionaryCheckReport CheckDictionaries(const CommandLineOptions& options) {
  const platform::TextEncoding encoding = EncodingsFor(options).dictionary;
  const DictionaryRules rules =
      options.browserRules ? DictionaryRules::Browser : DictionaryRules::Converter;
  const std::string errorWord = Text(MessageId::SeverityError);
  const std::string warningWord = Text(MessageId::SeverityWarning);

  DictionaryCheckReport report;
  for (const DictionaryChoice& dictionary : options.dictionaries) {
    // A platform::FileError from resolving is thrown outside the try below, so it propagates to
    // the caller instead of becoming a report line.
    const std::filesystem::path path = ResolveDictionaryArgument(dictionary.argument);
    const std::string file = path.string();
    DictionaryFileLines lines;
    try {
      lines = ReadDictionaryFileLines(path, rules, encoding);
    } catch (const platform::FileError& error) {
      // A file that cannot be read gives one line without a line number and marks the report as
      // failed; the remaining dictionaries are still checked.
      report.text += file + ": " + errorWord + ": " + error.reason() + "\n";
      report.foundError = true;
      continue;
    }
    for (const Problem& problem : LineChecker(lines, rules).Run()) {
      // The column is shown only for findings that have one, which gives "FILE:LINE:COLUMN:".
      const std::string column =
          problem.column == 0 ? std::string() : ":" + std::to_string(problem.column);
      report.text += file + ":" + std::to_string(problem.line) + column + ": " +
                     (problem.error ? errorWord : warningWord) + ": " + problem.message + "\n";
      // Warnings alone leave foundError false.
      report.foundError = report.foundError || problem.error;
    }
  }
  return report;
}

}  // namespace vornel::cli
