#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "platform/code_page.h"

class QWidget;

namespace vornel::converter {

// What the user chose in a file dialog.
struct FileChoice {
  QString path;  // the full path, or empty when the user cancelled
  // The code page chosen beside the file name; for Open, none means "as the file is found"
  // (the system code page with its CP932 fallback).
  std::optional<platform::CodePage> codePage;
};

// What the converter window asks of the desktop: the file dialogs' choice and opening an
// address. Tests put their own in place of the modal dialogs.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;

  // The file chosen in a file-open dialog and the code page to read it in.
  virtual FileChoice ChooseFileToOpen(QWidget* parent) = 0;
  // The path chosen in a file-save dialog (".txt" added when the name has no extension and
  // the text filter is chosen) and the code page to write it in, which starts as proposed
  // and is always set. An existing file is chosen without a question: the caller asks.
  virtual FileChoice ChooseFileToSave(QWidget* parent, platform::CodePage proposed) = 0;
  // Shows the address in the desktop's program for it; the outcome is not reported.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The real file dialogs and QDesktopServices. The filters are "テキスト文書(*.txt)" and
// "全てのファイル(*.*)", the latter matching every file, names without a dot included; below
// them a "文字コード" choice ("自動判別" first for Open). Each dialog opens in the folder the
// previous file was chosen in (typed as a full path or not), or the previous dialog was left
// in; the folder is kept across starts in the window's settings file ("files/lastFolder" of
// vornel/vornelpad.ini in the user's configuration folder).
class SystemDesktopServices : public DesktopServices {
 public:
  FileChoice ChooseFileToOpen(QWidget* parent) override;
  FileChoice ChooseFileToSave(QWidget* parent, platform::CodePage proposed) override;
  void OpenUrl(const QUrl& url) override;

 private:
  FileChoice RunFileDialog(QWidget* parent, bool save, platform::CodePage proposed);
};

}  // namespace vornel::converter
