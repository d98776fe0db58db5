/*
 * Turns the program's argument list into one NavCommandLine in a single pass that sorts each
 * argument into an option, the end-of-options marker or an address. The first error found is kept
 * while later arguments are still scanned, so --help or --version can still win. A second address
 * is reported only after the pass, and only when no unknown option came before it.
 */
#include "browser/window/nav_command_line.h"

#include <cstddef>

namespace vornel::browser {

NavCommandLine ParseNavCommandLine(const std::vector<std::string>& arguments) {
  NavCommandLine result;
  std::vector<std::string> addresses;
  std::string firstError;
  bool optionsEnded = false;
  // Starts at 1 to skip the program name; an empty list, or one holding only the program, gives
  // OpenWindow with no address.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // This is checked before optionsEnded, so the engine's marker ends the scan even after "--".
    if (argument == "--webEngineArgs") break;
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      return {NavCommandLine::Action::ShowHelp, {}, {}};
    } else if (!optionsEnded && argument == "--version") {
      return {NavCommandLine::Action::ShowVersion, {}, {}};
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      if (firstError.empty()) firstError = "不明なオプションです: " + argument;
    } else {
      addresses.push_back(argument);
    }
  }
  // Example: {"vornelnav", "a", "b"} fails naming b; any further addresses go unmentioned.
  if (firstError.empty() && addresses.size() > 1) {
    firstError = "開くページは一つだけ指定できます: " + addresses[1];
  }
  if (!firstError.empty()) {
    result.action = NavCommandLine::Action::Fail;
    result.error = firstError;
  } else if (!addresses.empty()) {
    result.address = addresses.front();
  }
  return result;
}

std::string NavHelpText() {
  return "使い方: vornelnav [ページ]\n"
         "       vornelnav --help | --version\n"
         "\n"
         "辞書で書き換えながらページを見るブラウザーです。ページ (http://... などのアドレス、\n"
         "またはファイル) を指定すると、最初のウィンドウでそれを開きます。\n"
         "\n"
         "  -h, --help     この説明を表示する\n"
         "      --version  バージョンを表示する\n"
         "  --             これより後ろはオプションでなくページとして読む\n";
}

}  // namespace vornel::browser
