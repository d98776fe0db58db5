/*
 * Builds the Japanese texts of the converter's message boxes from a platform::FileError or a
 * platform::DictionarySearch, so the window can show them as they are.
 */
#include "converter/window/converter_messages.h"

#include <new>

#include "platform/dictionary_folder.h"

namespace vornel::converter {

std::string FileErrorMessage(FileTask task, const platform::FileError& error) {
  // The failed file's path goes through platform::DisplayFileName before it is put inside the 「」
  // quotes.
  const std::string file = platform::DisplayFileName(error.file().string());
  std::string message;
  // There is no default case. A task outside the three enumerators leaves message empty, and the
  // result is then "\n" followed by the reason.
  switch (task) {
    case FileTask::LoadDictionary:
      message = "辞書ファイル「" + file + "」を開けませんでした。";
      break;
    case FileTask::OpenText:
      message = "ファイル「" + file + "」を開けませんでした。";
      break;
    case FileTask::SaveText:
      message = "ファイル「" + file + "」に保存できませんでした。";
      break;
  }
  return message + "\n" + error.reason();
}

std::string UnexpectedErrorMessage(const std::string& what) {
  std::string message = "処理を完了できませんでした。\n";
  // Compares against the text of a fresh std::bad_alloc, so only that exact text is replaced by
  // the out-of-memory sentence.
  if (what == std::bad_alloc().what()) {
    return message + "メモリが足りません。何も変更していません。";
  }
  return message + what;
}

std::string ReplaceFileQuestion(const std::string& fileName) {
  return "ファイル「" + platform::DisplayFileName(fileName) + "」は既にあります。\n置き換えますか?";
}

std::string NoDictionaryInListMessage(const platform::DictionarySearch& search) {
  return platform::NoDictionaryMessage(search) + "\n置いてから、もう一度起動してください。";
}

}  // namespace vornel::converter
