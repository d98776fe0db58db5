#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

namespace vornel::platform {
namespace {

struct ErrnoReason {
  int errorNumber;
  const char* reason;
};

constexpr ErrnoReason kReasons[] = {
    {ENOENT, "ファイルが見つかりません。"},
    {ENOTDIR, "パスの途中がフォルダーではありません。"},
    {EACCES, "アクセスが拒否されました。"},
    {EPERM, "アクセスが拒否されました。"},
    {EISDIR, "フォルダーはファイルとして開けません。"},
    {ENOSPC, "ディスクの空き容量が足りません。"},
    {EDQUOT, "ディスクの使用量の上限を超えました。"},
    {EFBIG, "ファイルが大きすぎます。"},
    {EROFS, "読み取り専用の場所には書き込めません。"},
    {ENAMETOOLONG, "ファイル名が長すぎます。"},
    {ELOOP, "シンボリックリンクが循環しています。"},
    {EMFILE, "開いているファイルが多すぎます。"},
    {ENFILE, "開いているファイルが多すぎます。"},
    {EIO, "入出力エラーが発生しました。"},
    {EBADF, "閉じられています。"},
    {EPIPE, "読み取り側が閉じられています。"},
    {ENXIO, "デバイスが見つからないか、読み取り側がいません。"},
    {ENODEV, "このデバイスには対応していません。"},
    {ETXTBSY, "実行中のプログラムのファイルには書き込めません。"},
    {EBUSY, "使用中です。"},
    {EEXIST, "同じ名前のファイルがすでにあります。"},
    {EXDEV, "別のファイルシステムへは移動できません。"},
    {ENOMEM, "メモリが足りません。"},
    {EINVAL, "この操作には使えません。"},
    {EAGAIN, "いまは処理できません。もう一度試してください。"},
    {EOVERFLOW, "ファイルが大きすぎて扱えません。"},
    {ESTALE, "ネットワーク上のファイルが無効になりました。"},
    {ETIMEDOUT, "時間切れになりました。"},
    {ENOTCONN, "接続されていません。"},
    {ECONNRESET, "接続が切れました。"},
    {EOPNOTSUPP, "この操作には対応していません。"},
};

}  // namespace

std::string ReasonForErrno(int errorNumber) {
  for (const ErrnoReason& entry : kReasons) {
    if (entry.errorNumber == errorNumber) return entry.reason;
  }
  return std::string("ファイルを処理できませんでした (") + std::strerror(errorNumber) + ")。";
}

FileError::FileError(std::filesystem::path file, std::string reason)
    : std::runtime_error(file.string() + ": " + reason),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

FileError FileError::FromErrno(const std::filesystem::path& file, int errorNumber) {
  return FileError(file, ReasonForErrno(errorNumber));
}

}  // namespace vornel::platform
