#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

namespace vornel::platform {
namespace {

std::string ReasonForErrno(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "ファイルが見つかりません。";
    case ENOTDIR:
      return "パスの途中がフォルダーではありません。";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。";
    case EISDIR:
      return "フォルダーはファイルとして開けません。";
    case ENOSPC:
      return "ディスクの空き容量が足りません。";
    case EROFS:
      return "読み取り専用の場所には書き込めません。";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます。";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます。";
    default:
      return std::string("ファイルを処理できませんでした (") + std::strerror(errorNumber) + ")。";
  }
}

}  // namespace

FileError::FileError(std::filesystem::path file, std::string reason)
    : std::runtime_error(file.string() + ": " + reason),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

FileError FileError::FromErrno(const std::filesystem::path& file, int errorNumber) {
  return FileError(file, ReasonForErrno(errorNumber));
}

}  // namespace vornel::platform
