#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vornel::converter {

// What vornelpad's command line asks for.
struct PadCommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  std::string file;   // Run: the file to open at start, or empty
  std::string error;  // Error: the message for standard error, ending in a line break
};

// Reads the program's arguments (the first is the program). --help (-h) and --version,
// wherever they stand before "--", win over everything else; an unknown option ("-x",
// "--name") is an error; of the other arguments the first is the file to open. After "--"
// every argument is a file name, and "-" alone is one too.
// Example: {"vornelpad", "--", "--help"} runs and opens the file named --help.
PadCommandLine ParsePadCommandLine(const std::vector<std::string>& arguments);

// The texts that --help and --version print (UTF-8, each ending in a line break).
std::string PadHelpText();
std::string PadVersionText(std::string_view version, std::string_view license);

// Writes UTF-8 text to a terminal stream in the locale's code page (as it stands where the
// code page cannot hold a character). Returns false when the write failed.
bool PrintInLocale(std::FILE* stream, std::string_view utf8);

}  // namespace vornel::converter
