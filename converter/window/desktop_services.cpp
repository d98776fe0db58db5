#include "converter/window/desktop_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QStringList>

namespace vornel::converter {
namespace {

const QStringList& TextFileFilters() {
  static const QStringList filters{QStringLiteral("テキスト文書(*.txt)"),
                                   QStringLiteral("全てのファイル(*.*)")};
  return filters;
}

QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setNameFilters(TextFileFilters());
  if (mode == QFileDialog::AcceptSave) {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace

QString SystemDesktopServices::ChooseFileToOpen(QWidget* parent) {
  return RunFileDialog(parent, QFileDialog::AcceptOpen);
}

QString SystemDesktopServices::ChooseFileToSave(QWidget* parent) {
  return RunFileDialog(parent, QFileDialog::AcceptSave);
}

void SystemDesktopServices::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace vornel::converter
