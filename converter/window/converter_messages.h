#pragma once

#include <string>

#include "platform/dictionary_search.h"
#include "platform/file_error.h"

namespace vornel::converter {

// What the converter was doing when a file failed.
enum class FileTask {
  LoadDictionary,
  OpenText,
  SaveText,
};

// The text of the error box for a failed file: what could not be done with which file
// (full path), then the reason on its own line.
// Example: (OpenText, FileError("/t/a.txt", "ファイルが見つかりません。")) gives
// "ファイル「/t/a.txt」を開けませんでした。\nファイルが見つかりません。".
std::string FileErrorMessage(FileTask task, const platform::FileError& error);

// The text of the error box for a command stopped by something other than a file: out of
// memory is said in words, anything else is shown as the exception described it.
// Example: "std::bad_alloc" gives
// "処理を完了できませんでした。\nメモリが足りません。何も変更していません。".
std::string UnexpectedErrorMessage(const std::string& what);

// The question before the window closes while the panes hold text that was neither
// saved nor copied.
inline constexpr const char* kCloseQuestion =
    "変換前または変換後の文が保存もコピーもされていません。\n閉じると失われます。終了しますか?";

// The question before Save replaces an existing file.
// Example: "ファイル「/t/a.txt」は既にあります。\n置き換えますか?"
std::string ReplaceFileQuestion(const std::string& fileName);

// Shown by the conversion commands when the dictionary list is empty: the folders searched,
// where to put a file, and that the list is filled at start.
std::string NoDictionaryInListMessage(const platform::DictionarySearch& search);

// Shown by the conversion commands when the list holds dictionaries but none is selected.
inline constexpr const char* kNoSelectionMessage =
    "辞書が選択されていません。\n一覧から辞書を選んでください。";

}  // namespace vornel::converter
