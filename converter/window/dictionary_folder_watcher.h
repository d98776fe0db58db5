#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <vector>

namespace vornel::converter {

// Tells when the dictionary folders change while the window is open: a file added, removed
// or renamed in one of them, or a missing folder created. A burst of changes (a copy of many
// files, an editor's save through a temporary file) is told once, a moment after it ends.
class DictionaryFolderWatcher : public QObject {
  Q_OBJECT

 public:
  // How long the folders must stay quiet before `changed` is sent.
  static constexpr int kSettleMilliseconds = 150;

  DictionaryFolderWatcher(std::vector<std::filesystem::path> folders, QObject* parent = nullptr);

 signals:
  void changed();

 private:
  // Watches each folder that exists, and for one that does not, the nearest folder above it
  // that does, so that its creation is seen.
  void WatchFolders();

  std::vector<std::filesystem::path> folders_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
};

}  // namespace vornel::converter
