/*
 * Watches each dictionary folder, or its nearest existing ancestor, with a QFileSystemWatcher.
 * Every change restarts a single-shot timer. When the timer fires, the watched set is recomputed
 * before `changed` is emitted, so a folder created in the meantime is watched from then on.
 */
#include "converter/window/dictionary_folder_watcher.h"

#include <QFile>
#include <QStringList>
#include <system_error>

namespace vornel::converter {
namespace {

QString PathText(const std::filesystem::path& path) {
  // The std::filesystem string is decoded with Qt's file-name encoding, so it compares equal to
  // the paths the watcher reports.
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// The folder itself when it exists, else the nearest one above it that does (empty: none).
std::filesystem::path NearestExisting(std::filesystem::path folder) {
  std::error_code error;
  // An absolute path lets parent_path climb all the way to the root. The error is ignored, and the
  // loop then just works with what it got.
  folder = std::filesystem::absolute(folder, error);
  while (!folder.empty()) {
    // A failed check counts as "not a directory", and the loop moves up to the parent.
    if (std::filesystem::is_directory(folder, error)) return folder;
    // The root is its own parent, so this check ends the climb once even the root is not a
    // directory.
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return {};
}

}  // namespace

DictionaryFolderWatcher::DictionaryFolderWatcher(std::vector<std::filesystem::path> folders,
                                                 QObject* parent)
    : QObject(parent), folders_(std::move(folders)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  // Each notification restarts the 150 ms timer. Ten changes 50 ms apart therefore give one
  // timeout, 150 ms after the last change.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
  connect(&settle_, &QTimer::timeout, this, [this] {
    // A folder created or removed meanwhile changes what must be watched.
    WatchFolders();
    emit changed();
  });
  WatchFolders();
}

void DictionaryFolderWatcher::WatchFolders() {
  QStringList wanted;
  for (const std::filesystem::path& folder : folders_) {
    const std::filesystem::path existing = NearestExisting(folder);
    // Two missing folders under the same existing parent yield the same path, and that path is
    // listed only once.
    if (!existing.empty() && !wanted.contains(PathText(existing))) {
      wanted.push_back(PathText(existing));
    }
  }
  const QStringList watched = watcher_.directories();
  for (const QString& folder : watched) {
    // Drops paths that are no longer wanted, such as a parent that was watched only until the
    // missing folder below it was created.
    if (!wanted.contains(folder)) watcher_.removePath(folder);
  }
  for (const QString& folder : wanted) {
    if (!watched.contains(folder)) watcher_.addPath(folder);
  }
}

}  // namespace vornel::converter
