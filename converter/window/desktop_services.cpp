#include "converter/window/desktop_services.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <iterator>
#include <vector>

#include "converter/window/pad_text_file.h"

namespace vornel::converter {
namespace {

const QString kLastFolderKey = QStringLiteral("files/lastFolder");

// Each filter shows the text before its last parenthesis and matches the patterns inside
// it: "(*.*)" stays what the user reads, while "*" matches every name on Linux, where a
// name need not have a dot.
const QStringList& TextFileFilters() {
  static const QStringList filters{QStringLiteral("テキスト文書(*.txt) (*.txt)"),
                                   QStringLiteral("全てのファイル(*.*) (*)")};
  return filters;
}

constexpr platform::CodePage kCodePages[] = {platform::CodePage::Utf8, platform::CodePage::Cp932,
                                             platform::CodePage::EucJp};

// The code page choice below the file type: for Open, "自動判別" (data empty) first.
QComboBox* AddCodePageChoice(QFileDialog& dialog, bool save, platform::CodePage proposed) {
  auto* choice = new QComboBox(&dialog);
  choice->setObjectName(QStringLiteral("codePageCombo"));
  choice->setAccessibleName(QStringLiteral("文字コード"));
  if (!save) choice->addItem(QStringLiteral("自動判別"));
  std::vector<platform::CodePage> codePages(std::begin(kCodePages), std::end(kCodePages));
  // A locale in another character set offers it too.
  if (platform::SystemCodePage() == platform::CodePage::LocaleCodeset) {
    codePages.push_back(platform::CodePage::LocaleCodeset);
  }
  for (const platform::CodePage codePage : codePages) {
    choice->addItem(QString::fromStdString(CodePageLabel(codePage, false)),
                    static_cast<int>(codePage));
    if (save && codePage == proposed) choice->setCurrentIndex(choice->count() - 1);
  }
  auto* label = new QLabel(QStringLiteral("文字コード(&E):"), &dialog);
  label->setBuddy(choice);
  // The dialog's own grid: look-in row, files, name, type; the choice goes below the type.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(choice, row, 1);
  }
  return choice;
}

}  // namespace

FileChoice SystemDesktopServices::RunFileDialog(QWidget* parent, bool save,
                                                platform::CodePage proposed) {
  QFileDialog dialog(parent);
  // Qt's own dialog: a desktop's native one has no room for the code page choice.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setNameFilters(TextFileFilters());
  // The window's settings file (vornel/vornelpad.ini in the user's configuration folder).
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vornel"),
                     QStringLiteral("vornelpad"));
  const QString lastFolder = settings.value(kLastFolderKey).toString();
  if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) dialog.setDirectory(lastFolder);
  if (save) {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The window asks before it replaces a file, once, whichever way the name came.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  const QComboBox* codePages = AddCodePageChoice(dialog, save, proposed);
  const int result = dialog.exec();
  const QStringList chosen = dialog.selectedFiles();
  FileChoice choice;
  if (result == QDialog::Accepted && !chosen.isEmpty()) {
    choice.path = chosen.first();
    const QVariant data = codePages->currentData();
    if (data.isValid()) choice.codePage = static_cast<platform::CodePage>(data.toInt());
  }
  // A full path typed in the name field leaves directory() where the dialog was browsing:
  // the folder of the chosen file is the one the user went to.
  settings.setValue(kLastFolderKey, choice.path.isEmpty() ? dialog.directory().absolutePath()
                                                          : QFileInfo(choice.path).absolutePath());
  return choice;
}

FileChoice SystemDesktopServices::ChooseFileToOpen(QWidget* parent) {
  return RunFileDialog(parent, false, platform::CodePage::Utf8);
}

FileChoice SystemDesktopServices::ChooseFileToSave(QWidget* parent, platform::CodePage proposed) {
  return RunFileDialog(parent, true, proposed);
}

void SystemDesktopServices::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace vornel::converter
