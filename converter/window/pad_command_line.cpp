/*
 * Turns vornelpad's argument list into one action and a file name, and builds the help and version
 * texts. ParsePadCommandLine decides the action first. The caller then prints PadHelpText,
 * PadVersionText or the parsed error through PrintInLocale, or runs with the file.
 */
#include "converter/window/pad_command_line.h"

#include "platform/code_page.h"
#include "platform/text_codec.h"

namespace vornel::converter {
namespace {

// A lone "-" is not an option, so it falls through to the file-name branch.
bool IsOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

}  // namespace

PadCommandLine ParsePadCommandLine(const std::vector<std::string>& arguments) {
  PadCommandLine line;
  std::string unknown;
  bool filesOnly = false;
  // Starts at 1 to skip the program name. A vector holding only the program, or an empty one,
  // gives Run with no file.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!filesOnly && argument == "--") {
      filesOnly = true;
    } else if (!filesOnly && (argument == "--help" || argument == "-h")) {
      // Returns at once, so an earlier unknown option makes no error: {"p", "-x", "--help"} gives
      // Help.
      return {PadCommandLine::Action::Help, {}, {}};
    } else if (!filesOnly && argument == "--version") {
      return {PadCommandLine::Action::Version, {}, {}};
    } else if (!filesOnly && IsOption(argument)) {
      // Only the first unknown option is named in the message. Scanning goes on, so a later --help
      // or --version still wins.
      if (unknown.empty()) unknown = argument;
    } else if (line.file.empty()) {
      line.file = argument;
    }
  }
  if (!unknown.empty()) {
    line.action = PadCommandLine::Action::Error;
    line.file.clear();
    line.error = "vornelpad: 不明なオプション「" + unknown +
                 "」です。\n使い方は vornelpad --help で表示します。\n";
  }
  return line;
}

std::string PadHelpText() {
  return "使い方: vornelpad [ファイル]\n"
         "辞書で文を変換するウィンドウを開きます。ファイルを指定すると、変換前の文として開きます。"
         "\n"
         "辞書は、起動したフォルダの dic/、$XDG_DATA_HOME/vornel/dic/ (既定は\n"
         "~/.local/share/vornel/dic/)、$XDG_DATA_DIRS の各フォルダの vornel/dic/ の順に探します。\n"
         "\n"
         "  -h, --help     この説明を表示して終了する\n"
         "      --version  バージョンとライセンスを表示して終了する\n"
         "  --             これより後の引数をファイル名として扱う\n";
}

std::string PadVersionText(std::string_view version, std::string_view license) {
  return "vornelpad " + std::string(version) + "\nライセンス: " + std::string(license) + "\n";
}

bool PrintInLocale(std::FILE* stream, std::string_view utf8) {
  std::string bytes;
  try {
    bytes = platform::EncodeFromUtf8(utf8, platform::SystemCodePage());
  } catch (const platform::EncodeError&) {
    // When the code page cannot hold a character, the UTF-8 bytes go out unchanged rather than
    // nothing at all.
    bytes = std::string(utf8);
  }
  // The flush result counts too, so a buffered write that fails to reach the stream reports false.
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::fflush(stream) == 0;
}

}  // namespace vornel::converter
