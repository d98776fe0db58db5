#include "cli/command_line.h"

#include <utility>

namespace vornel::cli {

namespace {

constexpr std::string_view kUsage =
    "使い方:\n"
    "  vornel [--reverse | --selection-order | --browser-rules] [--encoding NAME] [--output FILE] "
    "DICTIONARY [FILE...]\n"
    "  vornel --list\n"
    "  vornel --help | --version\n";

// Options that take no value and only set something in the options. A new switch is one
// row here and one line in HelpText.
struct Switch {
  std::string_view name;
  void (*apply)(CommandLineOptions& options);
};

constexpr Switch kSwitches[] = {
    {"--reverse", [](CommandLineOptions& o) { o.order = ConversionOrder::Reverse; }},
    {"--selection-order", [](CommandLineOptions& o) { o.order = ConversionOrder::Selection; }},
    {"--browser-rules", [](CommandLineOptions& o) { o.browserRules = true; }},
    {"--list", [](CommandLineOptions& o) { o.command = Command::List; }},
    {"--help", [](CommandLineOptions& o) { o.command = Command::ShowHelp; }},
    {"--version", [](CommandLineOptions& o) { o.command = Command::ShowVersion; }},
};

bool IsStandaloneCommand(std::string_view name) {
  return name == "--list" || name == "--help" || name == "--version";
}

bool IsOrderSwitch(std::string_view name) {
  return name == "--reverse" || name == "--selection-order" || name == "--browser-rules";
}

const Switch* FindSwitch(std::string_view name) {
  for (const Switch& candidate : kSwitches) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  ParsedCommandLine Run() {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (index_ = 0; index_ < arguments_.size(); ++index_) {
      const std::string& argument = arguments_[index_];
      if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
        positional.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (!TakeOption(argument)) {
        return Failure();
      }
    }
    if (options_.command != Command::Convert) {
      if (arguments_.size() != 1) {
        error_ = std::string(standaloneName_) + " はほかの引数と一緒に指定できません。";
        return Failure();
      }
      return Success();
    }
    if (positional.empty()) {
      error_ = "辞書 (DICTIONARY) が指定されていません。";
      return Failure();
    }
    options_.dictionary = positional.front();
    options_.inputFiles.assign(positional.begin() + 1, positional.end());
    return Success();
  }

 private:
  // Takes one option (and its value, when it has one). False with error_ set when the
  // option is unknown or misused.
  bool TakeOption(const std::string& argument) {
    std::string_view name = argument;
    std::optional<std::string> inlineValue;
    if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      inlineValue = argument.substr(equals + 1);
      name = name.substr(0, equals);
    }

    if (name == "--encoding" || name == "--output") {
      std::optional<std::string> value = inlineValue ? inlineValue : NextArgument();
      if (!value || value->empty()) {
        error_ = std::string(name) + (name == "--encoding" ? " には文字コード名が必要です。"
                                                           : " にはファイル名が必要です。");
        return false;
      }
      return name == "--encoding" ? TakeEncoding(*value) : TakeOutput(*value);
    }

    const Switch* found = FindSwitch(name);
    if (found == nullptr) {
      error_ = "不明なオプションです: " + std::string(name);
      return false;
    }
    if (inlineValue) {
      error_ = std::string(name) + " は値を取りません: " + argument;
      return false;
    }
    if (IsOrderSwitch(name)) {
      if (!orderSwitch_.empty()) {
        error_ = orderSwitch_ == name ? std::string(name) + " が二度指定されています。"
                                      : std::string(orderSwitch_) + " と " + std::string(name) +
                                            " は同時に指定できません。";
        return false;
      }
      orderSwitch_ = name;
    }
    if (IsStandaloneCommand(name)) standaloneName_ = name;
    found->apply(options_);
    return true;
  }

  bool TakeEncoding(const std::string& value) {
    if (options_.encoding) {
      error_ = "--encoding が二度指定されています。";
      return false;
    }
    options_.encoding = platform::CodePageFromName(value);
    if (!options_.encoding) {
      error_ = "不明な文字コード名です: " + value +
               " (utf-8, cp932, shift_jis, sjis, euc-jp のいずれか)";
      return false;
    }
    return true;
  }

  bool TakeOutput(const std::string& value) {
    if (options_.outputFile) {
      error_ = "--output が二度指定されています。";
      return false;
    }
    options_.outputFile = value;
    return true;
  }

  std::optional<std::string> NextArgument() {
    if (index_ + 1 >= arguments_.size()) return std::nullopt;
    return arguments_[++index_];
  }

  ParsedCommandLine Success() { return {std::move(options_), {}}; }
  ParsedCommandLine Failure() { return {std::nullopt, std::move(error_)}; }

  const std::vector<std::string>& arguments_;
  std::size_t index_ = 0;
  CommandLineOptions options_;
  std::string_view orderSwitch_;
  std::string_view standaloneName_;
  std::string error_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  return Parser(arguments).Run();
}

std::string_view UsageText() {
  return kUsage;
}

std::string HelpText() {
  std::string help(kUsage);
  help +=
      "\n"
      "辞書のペアを上から順に当てはめて、各 FILE (指定がなければ標準入力。\"-\" も標準入力)\n"
      "のテキストをそれぞれ変換し、順に標準出力へ書きます。改行はそのまま残ります。\n"
      "DICTIONARY は \"/\" を含むか \".dic\" で終わればファイルのパス、それ以外なら\n"
      "辞書名で、DICTIONARY.dic を次の順に探します: カレントディレクトリの dic/、\n"
      "$XDG_DATA_HOME/vornel/dic (既定 ~/.local/share/vornel/dic)、$XDG_DATA_DIRS の\n"
      "各フォルダーの vornel/dic (既定 /usr/local/share と /usr/share)。\n"
      "\n"
      "  --reverse          値をキーに戻す (最後のペアから順に)\n"
      "  --selection-order  値をキーに戻す (最初のペアから順に。選択範囲の変換と同じ)\n"
      "  --browser-rules    ブラウザーと同じ規則で辞書を読んで変換する (最初の空白、なければ\n"
      "                     タブで区切る。エスケープなし。区切りのない行や空行で中断する)\n"
      "  --encoding NAME    辞書・入力・出力の文字コード: utf-8, cp932 (shift_jis, sjis), euc-jp\n"
      "                     省略時はロケールの文字コード。UTF-8 のとき、UTF-8 として読めない\n"
      "                     ファイルは CP932 として読む\n"
      "  --output FILE      結果を FILE に書く (すべての変換が成功したときだけ置き換える)\n"
      "  --list             見つかる辞書の一覧を表示する (同じ名前は先に見つかったもの)\n"
      "  --help             この説明を表示する\n"
      "  --version          バージョンを表示する\n"
      "\n"
      "終了ステータス: 0 成功、1 ファイルまたは文字コードのエラー (何も書き込まない)、\n"
      "2 使い方の誤り\n";
  return help;
}

}  // namespace vornel::cli
