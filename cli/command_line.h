#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace vornel::cli {

// What one run of vornel does.
enum class Command {
  Convert,      // convert the files (or standard input) through a dictionary
  List,         // print the dictionary entries of dic/
  ShowHelp,     // print the help text on standard output
  ShowVersion,  // print the version on standard output
};

// Which of the three conversion orders converts the text.
enum class ConversionOrder {
  Forward,    // keys to values, first pair first
  Reverse,    // values to keys, last pair first
  Selection,  // values to keys, first pair first
};

struct CommandLineOptions {
  Command command = Command::Convert;
  ConversionOrder order = ConversionOrder::Forward;
  // Read the dictionary and convert as the browser's Convert does (forward only).
  bool browserRules = false;
  // Replaces the system code page for the dictionary, the input and the output alike.
  std::optional<platform::CodePage> encoding;
  std::optional<std::string> outputFile;
  std::string dictionary;
  // Empty: read standard input. "-" also stands for standard input.
  std::vector<std::string> inputFiles;
};

// The outcome of parsing: the options, or a message saying what is wrong with the
// arguments (then options is empty and the caller prints the usage text, exit status 2).
struct ParsedCommandLine {
  std::optional<CommandLineOptions> options;
  std::string error;
};

// Parses the arguments that follow the program name. Options and files may come in any
// order; "--" ends the options; "--encoding=NAME" and "--output=FILE" are accepted too.
// --list, --help and --version must stand alone.
// Example: {"--reverse", "kana", "a.txt"} gives order Reverse, dictionary "kana",
// inputFiles {"a.txt"}.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The synopsis printed on bad usage (standard error) and at the top of the help.
std::string_view UsageText();

// The full help printed by --help.
std::string HelpText();

}  // namespace vornel::cli
