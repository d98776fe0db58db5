/*
 * Parses vornel's arguments GNU-style into CommandLineOptions or a single error message. The
 * kOptions table drives lookup by long name (exact or unique prefix) and by short letter.
 * Parser::Run walks the arguments once and sends each one to the positional list, TakeLong or
 * TakeShortCluster, both of which end in Take. Finish then checks the rules that need the whole
 * line and assigns the positional arguments to the dictionary and the input files. The first
 * failure's message is kept.
 */
#include "cli/command_line.h"

#include <utility>

#include "cli/messages.h"

namespace vornel::cli {

namespace {

enum class OptionId {
  Reverse,
  SelectionOrder,
  Forward,
  BrowserRules,
  Encoding,
  FromEncoding,
  ToEncoding,
  DictionaryEncoding,
  Output,
  InPlace,
  Dictionary,
  Check,
  Stats,
  Explain,
  List,
  Help,
  Version,
};

// One row of the option table; longName is matched exactly or by prefix, and takesValue decides
// whether Take demands a non-empty value.
struct OptionDefinition {
  OptionId id;
  std::string_view longName;  // without "--"
  char shortName;             // '\0' when there is none
  bool takesValue;
};

// A new option is one row here, one case in Parser::Take and lines in the help texts.
constexpr OptionDefinition kOptions[] = {
    {OptionId::Reverse, "reverse", 'r', false},
    {OptionId::SelectionOrder, "selection-order", '\0', false},
    {OptionId::Forward, "forward", '\0', false},
    {OptionId::BrowserRules, "browser-rules", '\0', false},
    {OptionId::Encoding, "encoding", 'e', true},
    {OptionId::FromEncoding, "from-encoding", '\0', true},
    {OptionId::ToEncoding, "to-encoding", '\0', true},
    {OptionId::DictionaryEncoding, "dictionary-encoding", '\0', true},
    {OptionId::Output, "output", 'o', true},
    {OptionId::InPlace, "in-place", 'i', false},
    {OptionId::Dictionary, "dictionary", 'd', true},
    {OptionId::Check, "check", '\0', false},
    {OptionId::Stats, "stats", '\0', false},
    {OptionId::Explain, "explain", '\0', false},
    {OptionId::List, "list", 'l', false},
    {OptionId::Help, "help", 'h', false},
    {OptionId::Version, "version", 'V', false},
};

// The three order options share TakeOrder's rule of one order per following dictionary.
bool IsOrder(OptionId id) {
  return id == OptionId::Reverse || id == OptionId::SelectionOrder || id == OptionId::Forward;
}

// These options must be the only argument; Finish rejects any other argument next to them.
bool IsStandalone(OptionId id) {
  return id == OptionId::List || id == OptionId::Help || id == OptionId::Version;
}

std::string LongForm(const OptionDefinition& option) {
  return "--" + std::string(option.longName);
}

// Single-use: Success and Failure move the state out, and arguments_ is a reference, so the
// caller's vector must outlive Run.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  ParsedCommandLine Run() {
    bool optionsEnded = false;
    // index_ is a member because NextArgument advances it to consume an option's value, so the
    // loop then skips that value.
    for (index_ = 0; index_ < arguments_.size(); ++index_) {
      const std::string& argument = arguments_[index_];
      bool taken = true;
      // After "--", every argument is positional, and so is a lone "-" (standard input) at any
      // point.
      if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
        positional_.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument.starts_with("--")) {
        taken = TakeLong(argument);
      } else {
        taken = TakeShortCluster(argument);
      }
      // Parsing stops at the first argument that fails.
      if (!taken) return Failure();
    }
    return Finish() ? Success() : Failure();
  }

 private:
  // Example: "--out=x.txt" splits into name "out" and value "x.txt", and the prefix "out" resolves
  // to --output.
  bool TakeLong(const std::string& argument) {
    std::string_view name = std::string_view(argument).substr(2);
    std::optional<std::string> inlineValue;
    if (const auto equals = name.find('='); equals != name.npos) {
      // The offset skips the two dashes, the name up to the '=', and the '=' itself.
      inlineValue = argument.substr(2 + equals + 1);
      name = name.substr(0, equals);
    }
    const OptionDefinition* option = FindLong(name);
    // FindLong has already recorded why the name was rejected.
    if (option == nullptr) return false;
    const std::string shown = LongForm(*option);
    if (!option->takesValue) {
      // A flag written with a value, such as "--stats=1", is an error; the message shows the full
      // name even when the argument used a prefix.
      if (inlineValue) return Fail(MessageId::OptionTakesNoValue, {shown, argument});
      return Take(*option, shown, std::nullopt);
    }
    // Without "=", the value is the next argument; if none is left, the value is empty and Take
    // reports the missing value.
    return Take(*option, shown, inlineValue ? inlineValue : NextArgument());
  }

  // "-ri", "-oFILE", "-o FILE": flags until one that takes a value, which takes the rest.
  bool TakeShortCluster(const std::string& argument) {
    // Example: "-ri" takes r and then i as flags, while "-oFILE" stops at o and gives it "FILE".
    for (std::size_t i = 1; i < argument.size(); ++i) {
      const OptionDefinition* option = FindShort(argument[i]);
      if (option == nullptr) {
        return Fail(MessageId::UnknownOption, {"-" + std::string(1, argument[i])});
      }
      const std::string shown = "-" + std::string(1, argument[i]);
      if (!option->takesValue) {
        if (!Take(*option, shown, std::nullopt)) return false;
        continue;
      }
      std::optional<std::string> value;
      if (i + 1 < argument.size()) {
        value = argument.substr(i + 1);
      } else {
        // An option letter at the end of the cluster takes the next argument as its value.
        value = NextArgument();
      }
      // The rest of the cluster was consumed as the value, so the loop ends here.
      return Take(*option, shown, value);
    }
    return true;
  }

  // An exact name, or the one option the name is a prefix of.
  const OptionDefinition* FindLong(std::string_view name) {
    // An exact name is accepted before prefixes are tried, so a name that is also a prefix of a
    // longer option still names itself.
    for (const OptionDefinition& option : kOptions) {
      if (option.longName == name) return &option;
    }
    const OptionDefinition* found = nullptr;
    std::string candidates;
    int matches = 0;
    for (const OptionDefinition& option : kOptions) {
      // An empty name (from "--=x") matches nothing. Example: "e" matches --encoding and --explain
      // and is ambiguous, while "for" names --forward alone.
      if (name.empty() || !option.longName.starts_with(name)) continue;
      if (matches++ > 0) candidates += ", ";
      candidates += LongForm(option);
      found = &option;
    }
    if (matches > 1) {
      Fail(MessageId::AmbiguousOption, {"--" + std::string(name), candidates});
      return nullptr;
    }
    // Both failing cases record a message and return null, and TakeLong then fails without adding
    // another.
    if (found == nullptr) Fail(MessageId::UnknownOption, {"--" + std::string(name)});
    return found;
  }

  static const OptionDefinition* FindShort(char name) {
    for (const OptionDefinition& option : kOptions) {
      if (option.shortName == name) return &option;
    }
    return nullptr;
  }

  // An empty value counts as missing, so "--output=" fails. The default message covers the four
  // encoding options, the only other options that take a value.
  bool Take(const OptionDefinition& option, const std::string& shown,
            const std::optional<std::string>& value) {
    if (option.takesValue && (!value || value->empty())) {
      switch (option.id) {
        case OptionId::Output:
          return Fail(MessageId::OptionNeedsFile, {shown});
        case OptionId::Dictionary:
          return Fail(MessageId::OptionNeedsDictionary, {shown});
        default:
          return Fail(MessageId::OptionNeedsEncoding, {shown});
      }
    }
    // A standalone option is noted for Finish and still sets its command below.
    if (IsStandalone(option.id)) standaloneName_ = shown;
    if (IsOrder(option.id)) return TakeOrder(option.id, shown);

    switch (option.id) {
      case OptionId::BrowserRules:
        // Only --browser-rules refuses to repeat; --in-place, --stats, --explain and --check may
        // be given again without effect.
        if (options_.browserRules) return Fail(MessageId::OptionGivenTwice, {shown});
        options_.browserRules = true;
        return true;
      case OptionId::Encoding:
        return TakeEncoding(options_.encoding, shown, *value);
      case OptionId::FromEncoding:
        return TakeEncoding(options_.fromEncoding, shown, *value);
      case OptionId::ToEncoding:
        return TakeEncoding(options_.toEncoding, shown, *value);
      case OptionId::DictionaryEncoding:
        return TakeEncoding(options_.dictionaryEncoding, shown, *value);
      case OptionId::Output:
        // The message names "--output" whatever form was typed.
        if (options_.outputFile) return Fail(MessageId::OptionGivenTwice, {"--output"});
        options_.outputFile = *value;
        return true;
      case OptionId::InPlace:
        options_.inPlace = true;
        return true;
      case OptionId::Stats:
        options_.stats = true;
        return true;
      case OptionId::Explain:
        options_.explain = true;
        return true;
      case OptionId::Check:
        options_.command = Command::Check;
        return true;
      case OptionId::Dictionary:
        // The dictionary takes the current order, which persists: in "-d a -r -d b -d c", both b
        // and c are Reverse. Clearing orderSinceDictionary_ allows one new order option before the
        // next -d.
        options_.dictionaries.push_back({*value, order_});
        orderSinceDictionary_.clear();
        return true;
      case OptionId::List:
        options_.command = Command::List;
        return true;
      case OptionId::Help:
        options_.command = Command::ShowHelp;
        return true;
      case OptionId::Version:
        options_.command = Command::ShowVersion;
        return true;
      default:
        return true;
    }
  }

  // Two order options for the same dictionaries contradict each other (or repeat).
  bool TakeOrder(OptionId id, const std::string& shown) {
    // Without any -d, orderSinceDictionary_ is never cleared, so the whole line allows a single
    // order option.
    if (!orderSinceDictionary_.empty()) {
      return orderSinceDictionary_ == shown
                 ? Fail(MessageId::OptionGivenTwice, {shown})
                 : Fail(MessageId::OptionsConflict, {orderSinceDictionary_, shown});
    }
    orderSinceDictionary_ = shown;
    // The first non-forward order is kept for the conflicts with --browser-rules and --check,
    // since those allow only forward.
    if (id != OptionId::Forward && lastNonForwardOrder_.empty()) lastNonForwardOrder_ = shown;
    order_ = id == OptionId::Reverse          ? ConversionOrder::Reverse
             : id == OptionId::SelectionOrder ? ConversionOrder::Selection
                                              : ConversionOrder::Forward;
    return true;
  }

  // Each encoding option may be given once, and a name that CodePageFromName does not know fails.
  bool TakeEncoding(std::optional<platform::CodePage>& slot, const std::string& shown,
                    const std::string& value) {
    if (slot) return Fail(MessageId::OptionGivenTwice, {shown});
    slot = platform::CodePageFromName(value);
    if (!slot) return Fail(MessageId::UnknownEncoding, {value});
    return true;
  }

  // Checks what only the whole command line shows, and places the positional arguments.
  bool Finish() {
    // A standalone option counts every argument, so "--help -r" fails.
    if (!standaloneName_.empty()) {
      if (arguments_.size() != 1) return Fail(MessageId::StandsAlone, {standaloneName_});
      return true;
    }
    // --browser-rules converts forward only, so any earlier --reverse or --selection-order
    // conflicts with it.
    if (options_.browserRules && !lastNonForwardOrder_.empty()) {
      return Fail(MessageId::OptionsConflict, {"--browser-rules", lastNonForwardOrder_});
    }
    if (options_.command == Command::Check) return FinishCheck();

    if (!options_.dictionaries.empty()) {
      // An order option after the last -d would apply to no dictionary.
      if (!orderSinceDictionary_.empty()) {
        return Fail(MessageId::OrderWithoutDictionary, {orderSinceDictionary_});
      }
      options_.inputFiles = positional_;
    } else {
      if (positional_.empty()) return Fail(MessageId::NoDictionary);
      // Without -d, the first positional argument is the dictionary, converted in whatever order
      // option was given anywhere.
      options_.dictionaries.push_back({positional_.front(), order_});
      options_.inputFiles.assign(positional_.begin() + 1, positional_.end());
    }
    // --in-place needs real files to write back, so it refuses --output, no files at all and "-".
    if (options_.inPlace) {
      if (options_.outputFile) return Fail(MessageId::OptionsConflict, {"--in-place", "--output"});
      if (options_.inputFiles.empty()) return Fail(MessageId::OptionNeedsFiles, {"--in-place"});
      for (const std::string& file : options_.inputFiles) {
        if (file == "-") return Fail(MessageId::OptionRefusesStandardInput, {"--in-place"});
      }
    }
    return true;
  }

  // --check refuses the options that only affect conversion; --forward is allowed because it
  // changes nothing. Positional arguments join any -d dictionaries as dictionaries to check, with
  // the default order.
  bool FinishCheck() {
    const std::pair<bool, std::string_view> refused[] = {
        {options_.outputFile.has_value(), "--output"},
        {options_.inPlace, "--in-place"},
        {options_.stats, "--stats"},
        {options_.explain, "--explain"},
        {options_.fromEncoding.has_value(), "--from-encoding"},
        {options_.toEncoding.has_value(), "--to-encoding"},
        {!lastNonForwardOrder_.empty(), lastNonForwardOrder_},
    };
    for (const auto& [given, name] : refused) {
      if (given) return Fail(MessageId::OptionsConflict, {"--check", name});
    }
    for (const std::string& argument : positional_) options_.dictionaries.push_back({argument});
    if (options_.dictionaries.empty()) return Fail(MessageId::CheckNeedsDictionary);
    return true;
  }

  std::optional<std::string> NextArgument() {
    if (index_ + 1 >= arguments_.size()) return std::nullopt;
    return arguments_[++index_];
  }

  // Only the first message is kept, so the specific reason recorded deep in a call is not replaced
  // by a later one; returning false lets callers write "return Fail(...)".
  bool Fail(MessageId id, std::initializer_list<std::string_view> args = {}) {
    if (error_.empty()) error_ = Text(id, args);
    return false;
  }

  ParsedCommandLine Success() { return {std::move(options_), {}}; }
  ParsedCommandLine Failure() { return {std::nullopt, std::move(error_)}; }

  const std::vector<std::string>& arguments_;
  std::size_t index_ = 0;
  CommandLineOptions options_;
  std::vector<std::string> positional_;
  ConversionOrder order_ = ConversionOrder::Forward;
  std::string orderSinceDictionary_;  // the order option given since the last -d
  std::string lastNonForwardOrder_;   // the first --reverse or --selection-order given
  // The shown name of the last standalone option given; it stays empty when none was given.
  std::string standaloneName_;
  std::string error_;
};

}  // namespace

// Each call uses a fresh Parser, so no state carries over between parses.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

}  // namespace vornel::cli
