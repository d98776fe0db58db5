// The real file dialogs of vornelpad (SystemDesktopServices), driven while they run modal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <fstream>
#include <functional>

#include "converter/window/desktop_services.h"
#include "converter/window/pad_text_file.h"

namespace vornel::converter::testing {
namespace {

// Runs the choice while `drive` handles the dialog it opens, once the dialog's own event loop
// runs: a file dialog may handle events while it is being shown, and one closed then, before
// its loop has started, would leave that loop waiting for ever. drive is called again while
// the dialog stays open (its folder's model fills on another thread, and an accept before
// the model knows the chosen name is refused), so it must do the same each time.
FileChoice WhileDialogRuns(const std::function<FileChoice()>& choose,
                           const std::function<void(QFileDialog&)>& drive) {
  QTimer poll;
  poll.setInterval(10);
  const int outerLoops = QThread::currentThread()->loopLevel();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || QThread::currentThread()->loopLevel() <= outerLoops) return;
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
  QStringList allFilesPatterns;
  WhileDialogRuns(
      [&] { return desktop.ChooseFileToOpen(nullptr); },
      [&](QFileDialog& dialog) {
        chosenFolder = dialog.directory().absolutePath();
        const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types != nullptr && i < types->count(); ++i)
          filterTexts << types->itemText(i);
        // "TEXT (PATTERNS)": the patterns stand in the last parentheses.
        const QString filter = dialog.nameFilters().last();
        const auto open = filter.lastIndexOf('(');
        allFilesPatterns =
            filter.mid(open + 1, filter.lastIndexOf(')') - open - 1).split(' ', Qt::SkipEmptyParts);
        dialog.reject();
      });

  EXPECT_EQ(filterTexts, (QStringList{QStringLiteral("テキスト文書(*.txt)"),
                                      QStringLiteral("全てのファイル(*.*)")}));
  EXPECT_EQ(chosenFolder, QDir(folder.path()).absolutePath());
  // The all-files filter's pattern lists every file of the folder, a name without a dot too.
  QStringList listed = QDir(folder.path()).entryList(allFilesPatterns, QDir::Files);
  listed.sort();
  EXPECT_EQ(listed, (QStringList{QStringLiteral("README"), QStringLiteral("a.txt")}));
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
  WhileDialogRuns([&] { return desktop.ChooseFileToSave(nullptr, platform::CodePage::Utf8); },
                  [&](QFileDialog& dialog) {
                    saveFolder = dialog.directory().absolutePath();
                    dialog.reject();
                  });
  EXPECT_EQ(saveFolder, QDir(folder.path()).absolutePath());
}

// A full path typed in the name field, then a new SystemDesktopServices (as after a restart):
// the next dialog opens in the typed path's folder, not where the dialog was browsing.
TEST(FileDialogTest, TheFolderOfATypedFullPathIsRememberedAcrossStarts) {
  QTemporaryDir browsed;
  QTemporaryDir typed;
  const QString file = typed.path() + QStringLiteral("/typed.txt");
  std::ofstream(file.toStdString()) << "text";
  FileChoice chosen;
  {
    SystemDesktopServices desktop;
    chosen = WhileDialogRuns([&] { return desktop.ChooseFileToOpen(nullptr); },
                             [&](QFileDialog& dialog) {
                               dialog.setDirectory(browsed.path());
                               auto* name =
                                   dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                               ASSERT_NE(name, nullptr);
                               name->setText(file);
                               static_cast<QDialog&>(dialog).accept();
                             });
  }
  EXPECT_EQ(chosen.path, file);
  EXPECT_EQ(chosen.codePage, std::nullopt) << "自動判別 unless the user chose";

  SystemDesktopServices restarted;
  QString folder;
  WhileDialogRuns([&] { return restarted.ChooseFileToSave(nullptr, platform::CodePage::Utf8); },
                  [&](QFileDialog& dialog) {
                    folder = dialog.directory().absolutePath();
                    dialog.reject();
                  });
  EXPECT_EQ(folder, QDir(typed.path()).absolutePath());
}

// The code page choice: Open offers 自動判別 first; Save starts at the proposed code page
// and returns the one the user picks.
TEST(FileDialogTest, TheCodePageChoiceStartsWhereItShouldAndIsReturned) {
  QTemporaryDir folder;
  SystemDesktopServices desktop;
  QStringList openChoices;
  WhileDialogRuns([&] { return desktop.ChooseFileToOpen(nullptr); },
                  [&](QFileDialog& dialog) {
                    const auto* codePages =
                        dialog.findChild<QComboBox*>(QStringLiteral("codePageCombo"));
                    dialog.reject();
                    ASSERT_NE(codePages, nullptr);
                    EXPECT_FALSE(codePages->accessibleName().isEmpty());
                    openChoices.clear();
                    for (int i = 0; i < codePages->count(); ++i)
                      openChoices << codePages->itemText(i);
                  });
  EXPECT_EQ(openChoices, (QStringList{"自動判別", "UTF-8", "Shift_JIS (CP932)", "EUC-JP"}));

  struct Case {
    platform::CodePage proposed;
    QString picked;  // empty: left as proposed
    platform::CodePage saved;
  };
  const Case cases[] = {
      {platform::CodePage::Cp932, QString(), platform::CodePage::Cp932},
      {platform::CodePage::Utf8, QStringLiteral("EUC-JP"), platform::CodePage::EucJp},
  };
  for (const Case& c : cases) {
    QString shown;
    const FileChoice chosen = WhileDialogRuns(
        [&] { return desktop.ChooseFileToSave(nullptr, c.proposed); },
        [&](QFileDialog& dialog) {
          auto* codePages = dialog.findChild<QComboBox*>(QStringLiteral("codePageCombo"));
          if (codePages == nullptr) {
            dialog.reject();
            FAIL() << "no code page choice";
          }
          if (shown.isEmpty()) shown = codePages->currentText();
          if (!c.picked.isEmpty()) codePages->setCurrentText(c.picked);
          // Typed as a full path, as a user may: independent of the folder's model.
          auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          if (name == nullptr) {
            dialog.reject();
            FAIL() << "no file name field";
          }
          name->setText(QDir(folder.path()).filePath(QStringLiteral("out.txt")));
          static_cast<QDialog&>(dialog).accept();
        });
    EXPECT_EQ(shown, QString::fromStdString(CodePageLabel(c.proposed, false)));
    EXPECT_EQ(chosen.path, QDir(folder.path()).filePath(QStringLiteral("out.txt")));
    EXPECT_EQ(chosen.codePage, c.saved);
  }
}

}  // namespace
}  // namespace vornel::converter::testing
