// The real file dialogs of vornelpad (SystemDesktopServices), driven while they run modal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>

#include "converter/window/desktop_services.h"

namespace vornel::converter::testing {
namespace {

// Runs the choice while `drive` handles the dialog it opens (once it is shown).
QString WhileDialogRuns(const std::function<QString()>& choose,
                        const std::function<void(QFileDialog&)>& drive) {
  QTimer poll;
  poll.setInterval(10);
  bool driven = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || driven) return;
    driven = true;
    drive(*dialog);
  });
  poll.start();
  return choose();
}

TEST(FileDialogTest, AllFilesFilterKeepsItsTextAndMatchesNamesWithoutADot) {
  QTemporaryDir folder;
  std::ofstream((folder.path() + "/README").toStdString()) << "no dot";
  std::ofstream((folder.path() + "/a.txt").toStdString()) << "text";
  SystemDesktopServices desktop;
  QStringList filterTexts;
  QString chosenFolder;
  // The first dialog only sets the folder the next one opens in.
  WhileDialogRuns([&] { return desktop.ChooseFileToOpen(nullptr); },
                  [&](QFileDialog& dialog) {
                    dialog.setDirectory(folder.path());
                    dialog.reject();
                  });
  const QString chosen = WhileDialogRuns(
      [&] { return desktop.ChooseFileToOpen(nullptr); },
      [&](QFileDialog& dialog) {
        chosenFolder = dialog.directory().absolutePath();
        const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types != nullptr && i < types->count(); ++i)
          filterTexts << types->itemText(i);
        dialog.selectNameFilter(dialog.nameFilters().last());
        dialog.selectFile(QStringLiteral("README"));
        static_cast<QDialog&>(dialog).accept();   // QFileDialog::accept, as the button
        if (dialog.isVisible()) dialog.reject();  // not accepted: fail, never hang
      });

  EXPECT_EQ(filterTexts, (QStringList{QStringLiteral("テキスト文書(*.txt)"),
                                      QStringLiteral("全てのファイル(*.*)")}));
  EXPECT_EQ(chosenFolder, QDir(folder.path()).absolutePath());
  EXPECT_EQ(chosen, QDir(folder.path()).filePath(QStringLiteral("README")));
}

TEST(FileDialogTest, TheSaveDialogOpensInTheFolderTheOpenDialogWasLeftIn) {
  QTemporaryDir folder;
  SystemDesktopServices desktop;
  WhileDialogRuns([&] { return desktop.ChooseFileToOpen(nullptr); },
                  [&](QFileDialog& dialog) {
                    dialog.setDirectory(folder.path());
                    dialog.reject();
                  });
  QString saveFolder;
  WhileDialogRuns([&] { return desktop.ChooseFileToSave(nullptr); },
                  [&](QFileDialog& dialog) {
                    saveFolder = dialog.directory().absolutePath();
                    dialog.reject();
                  });
  EXPECT_EQ(saveFolder, QDir(folder.path()).absolutePath());
}

}  // namespace
}  // namespace vornel::converter::testing
