#include "converter/window/converter_messages.h"

#include <new>

namespace vornel::converter {

std::string FileErrorMessage(FileTask task, const platform::FileError& error) {
  const std::string file = error.file().string();
  std::string message;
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
  if (what == std::bad_alloc().what()) {
    return message + "メモリが足りません。何も変更していません。";
  }
  return message + what;
}

}  // namespace vornel::converter
