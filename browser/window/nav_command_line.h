#pragma once

#include <string>
#include <vector>

namespace vornel::browser {

// What vornelnav was asked to do on its command line.
struct NavCommandLine {
  enum class Action {
    OpenWindow,   // open the first window, on address when one is given
    ShowHelp,     // print NavHelpText() and end
    ShowVersion,  // print the version and end
    Fail,         // print error (and a pointer to --help) and end with status 2
  };
  Action action = Action::OpenWindow;
  // The page to open, as typed (a web address, or a file path); empty for about:blank.
  std::string address;
  // What is wrong with the command line (UTF-8, Japanese), for Action::Fail.
  std::string error;
};

// Reads the program's arguments (arguments[0] is the program): at most one address, and the
// options --help (-h) and --version; "--" ends the options, so that an address may begin
// with "-". Everything from "--webEngineArgs" on belongs to the web engine and is skipped.
// --help and --version win over anything else, so they work whatever else was typed.
// Examples: {"vornelnav", "example.com"} opens example.com; {"vornelnav", "-x"} fails with
// "不明なオプションです: -x".
NavCommandLine ParseNavCommandLine(const std::vector<std::string>& arguments);

// The text --help prints (UTF-8, ending in a line break).
std::string NavHelpText();

}  // namespace vornel::browser
