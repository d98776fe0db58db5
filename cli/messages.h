#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vornel::cli {

// The language vornel speaks on standard error and in --help.
enum class Language {
  Japanese,
  English,
};

// The language for a message locale name (the value of LC_ALL, LC_MESSAGES or LANG):
// Japanese for "ja..." names and for the default locales (empty, "C", "C.UTF-8", "POSIX"),
// since Japanese is every program's own language; English for any other locale.
// Example: LanguageForLocaleName("de_DE.UTF-8") == Language::English.
Language LanguageForLocaleName(std::string_view localeName);

// The language of this process, from the first set of LC_ALL, LC_MESSAGES and LANG (read
// once; the locale need not be installed).
Language ProcessLanguage();

// Every text vornel writes itself. Each has a Japanese and an English form in one table
// (messages.cpp); "{0}", "{1}" ... stand for the arguments.
enum class MessageId {
  // Command line
  TryHelp,
  UnknownOption,
  AmbiguousOption,
  OptionNeedsEncoding,
  OptionNeedsFile,
  OptionNeedsDictionary,
  OptionTakesNoValue,
  OptionGivenTwice,
  OptionsConflict,
  UnknownEncoding,
  NoDictionary,
  StandsAlone,
  OrderWithoutDictionary,
  OptionNeedsFiles,
  OptionRefusesStandardInput,
  CheckNeedsDictionary,
  // Running
  StandardInput,
  StandardOutput,
  WriteFailed,
  ReadFailed,
  ConvertedTextUnwritable,
  DictionaryNotFound,
  OutOfMemory,
  Stopped,
  Version,
  // Checking dictionaries
  SeverityError,
  SeverityWarning,
  CheckUndecodable,
  CheckNoSeparatorStops,
  CheckEmptyLineStops,
  CheckNoSeparatorIgnored,
  CheckLineFeedInLine,
  CheckLoneCarriageReturn,
  CheckEscapeBeforeSeparator,
  CheckEmptyKey,
  CheckRepeatedKey,
  CheckShadowedKey,
  CheckValueHoldsLaterKey,
  CheckRepeatedValue,
  CheckCommentOnlyForConverter,
  CheckCommentOnlyForBrowser,
  CheckSplitDifferently,
  // Statistics
  StatsPair,
  StatsTotal,
};

// The text of a message in the language, its arguments put in.
// Example: Text(Language::English, MessageId::OptionGivenTwice, {"--output"}) gives
// "--output is given twice".
std::string Text(Language language, MessageId id,
                 std::initializer_list<std::string_view> args = {});

// The same in the process's language.
std::string Text(MessageId id, std::initializer_list<std::string_view> args = {});

}  // namespace vornel::cli
