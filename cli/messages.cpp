/*
 * Holds every text vornel writes in one compile-time table indexed by MessageId, chooses the
 * language once from the locale environment variables, and fills numbered placeholders at lookup.
 * A static_assert ties the table to the enumeration, so a MessageId added without a row in the
 * same position stops the build. Text finds a row by the id's numeric value, picks the Japanese or
 * English pattern and puts the arguments in; the overload without a language supplies
 * ProcessLanguage.
 */
#include "cli/messages.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace vornel::cli {
namespace {

// One table row; the views refer to string literals with static storage, which is what lets the
// table be constexpr.
struct Entry {
  MessageId id;
  std::string_view japanese;
  std::string_view english;
};

// One row per message; the rows stay in the order of MessageId (checked below).
constexpr Entry kMessages[] = {
    {MessageId::TryHelp, "詳しくは 'vornel --help' を実行してください。",
     "Try 'vornel --help' for more information."},
    {MessageId::UnknownOption, "不明なオプションです: {0}", "unknown option: {0}"},
    {MessageId::AmbiguousOption, "オプション {0} はあいまいです (候補: {1})",
     "option {0} is ambiguous (possibilities: {1})"},
    {MessageId::OptionNeedsEncoding, "{0} には文字コード名が必要です。",
     "{0} needs an encoding name"},
    {MessageId::OptionNeedsFile, "{0} にはファイル名が必要です。", "{0} needs a file name"},
    {MessageId::OptionNeedsDictionary, "{0} には辞書が必要です。", "{0} needs a dictionary"},
    {MessageId::OptionTakesNoValue, "{0} は値を取りません: {1}", "{0} takes no value: {1}"},
    {MessageId::OptionGivenTwice, "{0} が二度指定されています。", "{0} is given twice"},
    {MessageId::OptionsConflict, "{0} と {1} は同時に指定できません。",
     "{0} and {1} cannot be used together"},
    {MessageId::UnknownEncoding,
     "不明な文字コード名です: {0} (utf-8, cp932, shift_jis, sjis, euc-jp のいずれか)",
     "unknown encoding: {0} (one of utf-8, cp932, shift_jis, sjis, euc-jp)"},
    {MessageId::NoDictionary, "辞書 (DICTIONARY) が指定されていません。", "no DICTIONARY given"},
    {MessageId::StandsAlone, "{0} はほかの引数と一緒に指定できません。",
     "{0} cannot be combined with other arguments"},
    {MessageId::OrderWithoutDictionary, "{0} の後に -d で指定する辞書がありません。",
     "{0} is not followed by a dictionary given with -d"},
    {MessageId::OptionNeedsFiles, "{0} には変換するファイル (FILE) が必要です。",
     "{0} needs files (FILE) to convert"},
    {MessageId::OptionRefusesStandardInput, "{0} では標準入力 (-) は変換できません。",
     "{0} cannot convert standard input (-)"},
    {MessageId::CheckNeedsDictionary, "--check には調べる辞書 (DICTIONARY) が必要です。",
     "--check needs the dictionaries (DICTIONARY) to check"},

    {MessageId::StandardInput, "標準入力", "standard input"},
    {MessageId::StandardOutput, "標準出力", "standard output"},
    {MessageId::WriteFailed, "書き込みに失敗しました。", "write failed"},
    {MessageId::ReadFailed, "読み込みに失敗しました。", "read failed"},
    {MessageId::ConvertedTextUnwritable, "変換結果の{0}", "in the converted text, {0}"},
    {MessageId::DictionaryNotFound,
     "ファイルが見つかりません。辞書「{0}」は次のフォルダーのどれにもありません:\n{1}",
     "no such file; the dictionary \"{0}\" is in none of these folders:\n{1}"},
    {MessageId::OutOfMemory, "メモリが足りないため処理を中断しました。",
     "stopped: not enough memory"},
    {MessageId::Stopped, "処理を中断しました。", "stopped"},
    {MessageId::Version, "vornel {0}\nライセンス: {1}\n", "vornel {0}\nLicense: {1}\n"},

    {MessageId::SeverityError, "エラー", "error"},
    {MessageId::SeverityWarning, "警告", "warning"},
    {MessageId::CheckUndecodable, "{0} バイト目は {1} の文字として読めません。",
     "byte {0} is not a {1} character"},
    {MessageId::CheckNoSeparatorStops,
     "区切りの空白もタブもありません。ブラウザーの変換はここで中断します。",
     "no SPACE or TAB to separate key and value: the browser's Convert stops here"},
    {MessageId::CheckEmptyLineStops, "空の行です。ブラウザーの変換はここで中断します。",
     "empty line: the browser's Convert stops here"},
    {MessageId::CheckNoSeparatorIgnored, "区切りのタブも空白もないので、この行は読み飛ばされます。",
     "no TAB or SPACE to separate key and value: the line is skipped"},
    {MessageId::CheckLineFeedInLine,
     "行の中に LF があります。この規則では LF は行の区切りではなく、キーか値の一部です。",
     "a line feed inside the line: under these rules it does not end a line but is part of the "
     "key or value"},
    {MessageId::CheckLoneCarriageReturn,
     "行の中に単独の CR があります。変換器では文字の一つですが、ブラウザーはここで行を区切ります。",
     "a lone CR inside the line: a character for the converter, a line break for the browser"},
    {MessageId::CheckEscapeBeforeSeparator,
     "区切りより前にエスケープ {0} があります。キーはエスケープを置きかえる前の区切りの位置で"
     "切られるので、キーは「{1}」になります。",
     "escape {0} before the separator: the key is cut where the separator stood before escapes "
     "were replaced, so the key is \"{1}\""},
    {MessageId::CheckEmptyKey, "キーが空です。このペアは何も変換しません。",
     "empty key: the pair converts nothing"},
    {MessageId::CheckRepeatedKey,
     "キー「{0}」は {1} "
     "行目にもあります。このペアは前のペアの値が戻したものにしか当てはまりません。",
     "key \"{0}\" is already on line {1}: this pair can only match what earlier values put back"},
    {MessageId::CheckShadowedKey,
     "{1} 行目のキー「{0}」がこのキーの一部なので、このキーより先に置きかえられます。",
     "key \"{0}\" of line {1} is part of this key and is replaced before it"},
    {MessageId::CheckValueHoldsLaterKey,
     "値に {1} 行目のキー「{0}」が含まれるので、もう一度変換されます (意図したものならこのままで"
     "構いません)。",
     "the value holds key \"{0}\" of line {1} and is converted again (fine if that is meant)"},
    {MessageId::CheckRepeatedValue,
     "値「{0}」は {1} 行目にもあります。逆変換ではどちらのキーに戻すか区別できません。",
     "value \"{0}\" is also on line {1}: a reverse conversion cannot tell the two pairs apart"},
    {MessageId::CheckCommentOnlyForConverter,
     "変換器はこの行をコメントとして読みますが、ブラウザーはペアとして読みます。",
     "the converter reads this line as a comment, the browser as a pair"},
    {MessageId::CheckCommentOnlyForBrowser,
     "ブラウザーはこの行をコメントとして読みますが、変換器はペアとして読みます。",
     "the browser reads this line as a comment, the converter as a pair"},
    {MessageId::CheckSplitDifferently,
     "変換器とブラウザーではこの行の区切る位置が違います。変換器のキーは「{0}」、ブラウザーのキーは"
     "「{1}」です (変換器はタブを、ブラウザーは空白を先に探します)。",
     "the two programs split this line differently: the converter's key is \"{0}\", the "
     "browser's \"{1}\" (the converter looks for a TAB first, the browser for a SPACE)"},

    {MessageId::StatsPair, "{0}:{1}: 「{2}」→「{3}」 {4} 回", "{0}:{1}: \"{2}\" -> \"{3}\": {4}"},
    {MessageId::StatsTotal, "合計 {0} 回置きかえました。", "total: {0} replacements"},
};

// Evaluated at compile time: each row's id must equal its index, which is what lets Text index
// kMessages directly without a search.
constexpr bool RowsFollowTheIds() {
  for (std::size_t i = 0; i < std::size(kMessages); ++i) {
    if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
  }
  // The loop alone cannot catch ids with no rows at the end of the enumeration; this count does,
  // as long as StatsTotal stays the last enumerator.
  return static_cast<std::size_t>(MessageId::StatsTotal) + 1 == std::size(kMessages);
}
static_assert(RowsFollowTheIds(), "kMessages must hold one row per MessageId, in order");

// A prefix longer than the text yields the whole, shorter text, which then compares unequal, so no
// length check is needed.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// "C" and "POSIX" must match exactly while "C." and "ja" are prefixes, so "C.UTF-8" and
// "ja_JP.eucJP" give Japanese, but "CA" or "JA_JP" (case counts) give English.
Language LanguageForLocaleName(std::string_view localeName) {
  if (localeName.empty() || localeName == "C" || localeName == "POSIX" ||
      StartsWith(localeName, "C.") || StartsWith(localeName, "ja")) {
    return Language::Japanese;
  }
  return Language::English;
}

Language ProcessLanguage() {
  // The function-local static runs the lambda once, thread-safely, so later changes to the
  // environment have no effect on the language.
  static const Language language = [] {
    // POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      // A variable set to the empty string is skipped rather than taken as the default locale, so
      // LANG=de_DE with an empty LC_ALL still gives English.
      if (value != nullptr && *value != '\0') return LanguageForLocaleName(value);
    }
    // Nothing set at all: Japanese, the same as for the default locales.
    return Language::Japanese;
  }();
  return language;
}

std::string Text(Language language, MessageId id, std::initializer_list<std::string_view> args) {
  // Direct indexing by the id's value; RowsFollowTheIds guarantees that this value is the row's
  // position.
  const Entry& entry = kMessages[static_cast<std::size_t>(id)];
  const std::string_view pattern = language == Language::Japanese ? entry.japanese : entry.english;
  // Copied into a vector so that the arguments can be reached by index.
  const std::vector<std::string_view> values(args);
  std::string text;
  // 32 bytes of room for arguments; longer ones only make the string grow.
  text.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // "{N}" with one digit N names an argument; anything else is copied as it stands.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
        pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
      // Only one digit is read, so at most ten arguments, {0} to {9}, can be placed; "{10}" is
      // copied literally. Example: args {"a", "b"} turn "{1} and {0}" into "b and a".
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
      // A placeholder without an argument is dropped rather than left as "{N}"; surplus arguments
      // are ignored.
      if (index < values.size()) text += values[index];
      // Moves i onto the closing brace; the loop's own increment then steps past it.
      i += 2;
      continue;
    }
    text += pattern[i];
  }
  return text;
}

// Looks the language up on every call, but ProcessLanguage fixes it at the first.
std::string Text(MessageId id, std::initializer_list<std::string_view> args) {
  return Text(ProcessLanguage(), id, args);
}

}  // namespace vornel::cli
