#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace vornel::converter {

// What the converter window asks of the desktop: the file dialogs' choice and opening an
// address. Tests put their own in place of the modal dialogs.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;

  // The full path of the file chosen in a file-open dialog, or an empty string when the
  // user cancels.
  virtual QString ChooseFileToOpen(QWidget* parent) = 0;
  // The full path chosen in a file-save dialog (".txt" added when the name has no
  // extension and the text filter is chosen), or an empty string when the user cancels.
  // An existing file is chosen without a question.
  virtual QString ChooseFileToSave(QWidget* parent) = 0;
  // Shows the address in the desktop's program for it; the outcome is not reported.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The real file dialogs and QDesktopServices. The filters are "テキスト文書(*.txt)" and
// "全てのファイル(*.*)", the latter matching every file, names without a dot included. Each
// dialog opens in the folder the previous one (open or save) was left in.
class SystemDesktopServices : public DesktopServices {
 public:
  QString ChooseFileToOpen(QWidget* parent) override;
  QString ChooseFileToSave(QWidget* parent) override;
  void OpenUrl(const QUrl& url) override;

 private:
  QString RunFileDialog(QWidget* parent, bool save);

  QString lastFolder_;  // empty until a dialog has been shown: the current folder
};

}  // namespace vornel::converter
