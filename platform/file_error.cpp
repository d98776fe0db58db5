/*
 * Turns errno values into the reasons that FileError carries. A fixed table gives a Japanese and
 * an English text for common values, and Localized picks one of them. A value missing from the
 * table falls back to the system's strerror text wrapped in a sentence. FileError keeps the path
 * and the reason apart for callers, and joins them as "path: reason" for what().
 */
#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

#include "platform/message_language.h"

namespace vornel::platform {
namespace {

// One row of the table: an errno value and its text in each language.
struct ErrnoReason {
  int errorNumber;
  const char* japanese;
  const char* english;
};

// Searched in order, and the first row with the value wins; some values share a text (EACCES and
// EPERM, EMFILE and ENFILE).
constexpr ErrnoReason kReasons[] = {
    {ENOENT, "ファイルが見つかりません。", "no such file"},
    {ENOTDIR, "パスの途中がフォルダーではありません。", "a part of the path is not a folder"},
    {EACCES, "アクセスが拒否されました。", "permission denied"},
    {EPERM, "アクセスが拒否されました。", "permission denied"},
    {EISDIR, "フォルダーはファイルとして開けません。", "a folder cannot be opened as a file"},
    {ENOSPC, "ディスクの空き容量が足りません。", "no space left on the disk"},
    {EDQUOT, "ディスクの使用量の上限を超えました。", "disk quota exceeded"},
    {EFBIG, "ファイルが大きすぎます。", "the file is too large"},
    {EROFS, "読み取り専用の場所には書き込めません。", "the place is read-only"},
    {ENAMETOOLONG, "ファイル名が長すぎます。", "the file name is too long"},
    {ELOOP, "シンボリックリンクが循環しています。", "the symbolic links form a loop"},
    {EMFILE, "開いているファイルが多すぎます。", "too many open files"},
    {ENFILE, "開いているファイルが多すぎます。", "too many open files"},
    {EIO, "入出力エラーが発生しました。", "input/output error"},
    {EBADF, "閉じられています。", "it is closed"},
    {EPIPE, "読み取り側が閉じられています。", "the reading side is closed"},
    {ENXIO, "デバイスが見つからないか、読み取り側がいません。", "no such device, or no reader"},
    {ENODEV, "このデバイスには対応していません。", "the device does not support this"},
    {ETXTBSY, "実行中のプログラムのファイルには書き込めません。",
     "The file of a running program cannot be written."},
    {EBUSY, "使用中です。", "it is busy"},
    {EEXIST, "同じ名前のファイルがすでにあります。", "a file of that name exists already"},
    {EXDEV, "別のファイルシステムへは移動できません。",
     "It cannot be moved to another file system."},
    {ENOMEM, "メモリが足りません。", "not enough memory"},
    {EINVAL, "この操作には使えません。", "it cannot be used for this"},
    {EAGAIN, "いまは処理できません。もう一度試してください。", "it cannot be done now; try again"},
    {EOVERFLOW, "ファイルが大きすぎて扱えません。", "the file is too large to handle"},
    {ESTALE, "ネットワーク上のファイルが無効になりました。",
     "The network file is no longer valid."},
    {ETIMEDOUT, "時間切れになりました。", "it timed out"},
    {ENOTCONN, "接続されていません。", "it is not connected"},
    {ECONNRESET, "接続が切れました。", "the connection was reset"},
    {EOPNOTSUPP, "この操作には対応していません。", "the operation is not supported"},
};

}  // namespace

std::string ReasonForErrno(int errorNumber) {
  for (const ErrnoReason& entry : kReasons) {
    if (entry.errorNumber == errorNumber) return Localized(entry.japanese, entry.english);
  }
  // Both sentences are built, each calling strerror, although Localized returns only one.
  return Localized(
      std::string("ファイルを処理できませんでした (") + std::strerror(errorNumber) + ")。",
      std::string("the file could not be handled (") + std::strerror(errorNumber) + ")");
}

// The base class is initialised first, so file.string() is read before file is moved into file_.
FileError::FileError(std::filesystem::path file, std::string reason)
    : std::runtime_error(file.string() + ": " + reason),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

FileError FileError::FromErrno(const std::filesystem::path& file, int errorNumber) {
  // The reason is resolved here, in whichever language Localized chooses at this moment.
  return FileError(file, ReasonForErrno(errorNumber));
}

}  // namespace vornel::platform
