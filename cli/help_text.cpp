/*
 * Builds the --help text: a heading in the chosen language, then the synopsis shared by both
 * languages, then the Japanese or English description of the options, encodings and exit status.
 */
#include "cli/help_text.h"

namespace vornel::cli {
namespace {

// One untranslated copy serves both languages, since the command forms are the same in each. Each
// line is indented two spaces and ends in a newline, and the body that follows supplies the blank
// line after it.
constexpr const char* kSynopsis =
    "  vornel [OPTION]... DICTIONARY [FILE]...\n"
    "  vornel [OPTION]... -d DICTIONARY [-d DICTIONARY]... [FILE]...\n"
    "  vornel --in-place [OPTION]... DICTIONARY FILE...\n"
    "  vornel --check [--browser-rules] [--dictionary-encoding NAME] DICTIONARY...\n"
    "  vornel --list | --help | --version\n";

// Each body begins with a newline, which makes the blank line after the synopsis. Options sit two
// spaces in, and their descriptions carry on in lines indented to the description column. The
// Japanese and English bodies list the same options in the same order, the same dictionary search
// and the same exit statuses, so a change to one needs the same change in the other.
constexpr const char* kJapanese =
    "\n"
    "辞書のペアを上から順に当てはめて、各 FILE (指定がなければ標準入力。\"-\" も標準入力)\n"
    "のテキストをそれぞれ変換し、順に標準出力へ書きます。改行はそのまま残ります。\n"
    "DICTIONARY は \"/\" を含むか \".dic\" で終わればファイルのパス (そのパスにない\n"
    "NAME.dic は辞書フォルダーから探す)、それ以外なら辞書名です。辞書名の辞書は\n"
    "カレントディレクトリの dic/、~/.local/share/vornel/dic/、インストール先の\n"
    "vornel/dic/ の順に探します。\n"
    "\n"
    "変換:\n"
    "  -d, --dictionary=DICTIONARY  辞書をつなげて順に当てはめる (何度でも指定できる。\n"
    "                     このときは引数はすべて FILE)\n"
    "  -r, --reverse      値をキーに戻す (最後のペアから順に)\n"
    "      --selection-order  値をキーに戻す (最初のペアから順に。選択範囲の変換と同じ)\n"
    "      --forward      キーを値に変換する (既定)。-d を使うとき、順序のオプションは\n"
    "                     その後の -d の辞書に効く\n"
    "      --browser-rules  ブラウザーと同じ規則で辞書を読んで変換する (最初の空白、\n"
    "                     なければタブで区切る。エスケープなし。区切りのない行や空行で中断)\n"
    "  -i, --in-place     各 FILE をその FILE 自身に変換する (ファイルごとに置き換え、\n"
    "                     文字コードと改行はそのファイルのまま。失敗したファイルはそのまま\n"
    "                     残し、ほかのファイルは続けて変換する)\n"
    "  -o, --output=FILE  結果を FILE に書く (すべての変換が成功したときだけ置き換える)\n"
    "      --stats        置きかえたペアごとに行番号・キー・値・回数と合計を標準エラーに出す\n"
    "\n"
    "文字コード (utf-8, cp932 (shift_jis, sjis), euc-jp):\n"
    "  -e, --encoding=NAME  辞書・入力・出力の文字コード。省略時はロケールの文字コードで、\n"
    "                     UTF-8 のとき UTF-8 として読めないファイルは CP932 として読む\n"
    "      --from-encoding=NAME  入力の文字コード\n"
    "      --to-encoding=NAME    出力の文字コード\n"
    "      --dictionary-encoding=NAME  辞書の文字コード\n"
    "\n"
    "辞書の作成:\n"
    "      --check        辞書を変換器 (--browser-rules ならブラウザー) と同じく読んで、\n"
    "                     問題を \"FILE:LINE: エラー: ...\" や \"FILE:LINE: 警告: ...\" の形で\n"
    "                     すべて標準出力に書く\n"
    "  -l, --list         辞書名の一覧を表示する\n"
    "  -h, --help         この説明を表示する\n"
    "  -V, --version      バージョンとライセンスを表示する\n"
    "\n"
    "長いオプションは、ほかと区別できるところまで短くできます (--rev など)。\n"
    "メッセージはロケールの文字コードで書きます。日本語以外のロケールでは英語です。\n"
    "\n"
    "終了ステータス: 0 成功 (--check では問題なし、または警告だけ)、1 ファイルまたは文字\n"
    "コードのエラー (何も書き込まない。--in-place では失敗したファイルがあった)、--check\n"
    "でエラーがあった、2 使い方の誤り\n";

// States the rules that the dictionary argument functions document: a "/" or a ".dic" ending makes
// a path, and a NAME.dic not found there is looked for as the entry NAME, in the same order of
// folders.
constexpr const char* kEnglish =
    "\n"
    "Converts each FILE (standard input when there is none, and for \"-\") through the\n"
    "dictionary's pairs, first pair first, and writes the results in order to standard\n"
    "output. Line breaks are kept.\n"
    "DICTIONARY is a file when it contains \"/\" or ends in \".dic\" (NAME.dic that is not\n"
    "there is looked for in the dictionary folders); otherwise it is an entry name, looked\n"
    "for in dic/ of the current folder, ~/.local/share/vornel/dic/, then the installed\n"
    "vornel/dic/.\n"
    "\n"
    "Converting:\n"
    "  -d, --dictionary=DICTIONARY  apply several dictionaries in a row (repeat it; every\n"
    "                     other argument is then a FILE)\n"
    "  -r, --reverse      values back to keys, last pair first\n"
    "      --selection-order  values back to keys, first pair first (as the selection\n"
    "                     command converts)\n"
    "      --forward      keys to values (the default). With -d, an order option applies\n"
    "                     to the -d dictionaries after it\n"
    "      --browser-rules  read the dictionary and convert as the browser does (first\n"
    "                     SPACE, else TAB; no escapes; stops at a line without separator)\n"
    "  -i, --in-place     convert each FILE into itself (each replaced on its own, keeping\n"
    "                     its code page and line breaks; a file that fails is left as it\n"
    "                     was and the others go on)\n"
    "  -o, --output=FILE  write the result to FILE (replaced only when everything converted)\n"
    "      --stats        print to standard error, for each pair that replaced anything,\n"
    "                     its line, key, value and count, and the total\n"
    "\n"
    "Encodings (utf-8, cp932 (shift_jis, sjis), euc-jp):\n"
    "  -e, --encoding=NAME  of the dictionaries, inputs and output. By default the\n"
    "                     locale's; under UTF-8 a file that is not UTF-8 is read as CP932\n"
    "      --from-encoding=NAME  of the inputs\n"
    "      --to-encoding=NAME    of the output\n"
    "      --dictionary-encoding=NAME  of the dictionaries\n"
    "\n"
    "Writing dictionaries:\n"
    "      --check        read each dictionary as the converter (with --browser-rules, as\n"
    "                     the browser) reads it and print every problem to standard output\n"
    "                     as \"FILE:LINE: error: ...\" or \"FILE:LINE: warning: ...\"\n"
    "  -l, --list         list the dictionary entries\n"
    "  -h, --help         show this help\n"
    "  -V, --version      show the version and licence\n"
    "\n"
    "Long options may be shortened to any unambiguous prefix (--rev).\n"
    "Messages are written in the locale's code page; in English under a non-Japanese locale.\n"
    "\n"
    "Exit status: 0 success (--check: no problem, or warnings only); 1 a file or encoding\n"
    "error (nothing written; with --in-place: a file failed), or --check found an error;\n"
    "2 bad usage.\n";

}  // namespace

// Any language other than Japanese gets the English heading and body; the result is heading,
// synopsis and body joined in that order.
std::string HelpText(Language language) {
  // The heading ends in a newline, so the synopsis starts on a line of its own.
  std::string help = language == Language::Japanese ? "使い方:\n" : "Usage:\n";
  help += kSynopsis;
  help += language == Language::Japanese ? kJapanese : kEnglish;
  return help;
}

}  // namespace vornel::cli
