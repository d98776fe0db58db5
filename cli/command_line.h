#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/conversion_order.h"
#include "platform/code_page.h"

namespace vornel::cli {

// What one run of vornel does.
enum class Command {
  Convert,      // convert the files (or standard input) through the dictionaries
  Check,        // report every problem of the dictionaries
  List,         // print the dictionary entries
  ShowHelp,     // print the help text on standard output
  ShowVersion,  // print the version and licence on standard output
};

// Which of the three conversion orders converts the text.
using ConversionOrder = batch::ConversionOrder;

// One dictionary of a run and the order it converts in.
struct DictionaryChoice {
  std::string argument;  // a path or an entry name, as given
  ConversionOrder order = ConversionOrder::Forward;

  bool operator==(const DictionaryChoice&) const = default;
};

struct CommandLineOptions {
  Command command = Command::Convert;
  // The dictionaries in the order they are applied, each to the result of the one before.
  // One for the usual form "vornel DICTIONARY FILE..."; with --check, those to check.
  std::vector<DictionaryChoice> dictionaries;
  // Read the dictionaries and convert as the browser's Convert does (forward only).
  bool browserRules = false;
  // --encoding: the code page of the dictionaries, the inputs and the output alike. The
  // three below override it for their part.
  std::optional<platform::CodePage> encoding;
  std::optional<platform::CodePage> fromEncoding;
  std::optional<platform::CodePage> toEncoding;
  std::optional<platform::CodePage> dictionaryEncoding;
  std::optional<std::string> outputFile;
  // Convert each input file into itself.
  bool inPlace = false;
  // Print how often each pair replaced something to standard error.
  bool stats = false;
  // Print the engine's plan for each dictionary to standard error.
  bool explain = false;
  // Empty: read standard input. "-" also stands for standard input.
  std::vector<std::string> inputFiles;
};

// The outcome of parsing: the options, or a one-line message saying what is wrong with the
// arguments (then options is empty; the caller adds the hint to --help, exit status 2).
struct ParsedCommandLine {
  std::optional<CommandLineOptions> options;
  std::string error;
};

// Parses the arguments that follow the program name, as GNU programs do: options and files
// in any order; "--" ends the options; a long option may be shortened to any prefix that
// names one option only and takes its value as "--output=FILE" or "--output FILE"; short
// options may be bundled ("-ri") and take their value attached or as the next argument
// ("-oFILE", "-o FILE"). --list, --help and --version stand alone.
// Without -d the first argument that is not an option is the dictionary and the order
// options may stand anywhere; with -d (repeatable, a chain) every such argument is a FILE,
// and an order option applies to the -d dictionaries after it, up to the next one.
// Example: {"-d", "a", "-r", "-d", "b", "x.txt"} gives a (Forward), b (Reverse), the file
// "x.txt".
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace vornel::cli
