#include "converter/window/desktop_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QStringList>

namespace vornel::converter {
namespace {

// Each filter shows the text before its last parenthesis and matches the patterns inside
// it: "(*.*)" stays what the user reads, while "*" matches every name on Linux, where a
// name need not have a dot.
const QStringList& TextFileFilters() {
  static const QStringList filters{QStringLiteral("テキスト文書(*.txt) (*.txt)"),
                                   QStringLiteral("全てのファイル(*.*) (*)")};
  return filters;
}

}  // namespace

QString SystemDesktopServices::RunFileDialog(QWidget* parent, bool save) {
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setNameFilters(TextFileFilters());
  if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
  if (save) {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  const int result = dialog.exec();
  lastFolder_ = dialog.directory().absolutePath();
  if (result != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

QString SystemDesktopServices::ChooseFileToOpen(QWidget* parent) {
  return RunFileDialog(parent, false);
}

QString SystemDesktopServices::ChooseFileToSave(QWidget* parent) {
  return RunFileDialog(parent, true);
}

void SystemDesktopServices::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace vornel::converter
