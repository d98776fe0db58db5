// Qt's own texts in the windows: Japanese under any locale, where the system has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "desktop/program_icon.h"
#include "desktop/qt_translations.h"

// Its own main sets the environment before the QApplication is built, so the platform and locale
// read at construction are the ones chosen here.
int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  // Uses the offscreen platform unless one is already set, so no display is needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // An English locale: the texts must be Japanese all the same.
  qputenv("LC_ALL", "C.UTF-8");
  // With LANGUAGE and LC_ALL both English, any Japanese text seen can only come from the
  // catalogues that InstallQtJapaneseTranslations loads.
  qputenv("LANGUAGE", "en");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

namespace vornel::desktop {
namespace {

TEST(QtJapaneseTranslations, ButtonsAndContextMenusAreJapaneseUnderAnEnglishLocale) {
  const QStringList loaded = InstallQtJapaneseTranslations();
  // The test is skipped, not failed, when qtbase_ja was not loaded, and the message names the
  // folder that was searched.
  if (!loaded.contains(QStringLiteral("qtbase_ja"))) {
    GTEST_SKIP() << "qtbase_ja.qm is not installed in "
                 << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()
                 << " (scripts/setup.sh installs qt6-translations-l10n)";
  }
  QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));

  QLineEdit field;
  // createStandardContextMenu hands the menu to the caller, so the unique_ptr deletes it.
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList items;
  for (const QAction* action : menu->actions()) items << action->text();
  EXPECT_TRUE(items.join(QLatin1Char('|')).contains(QStringLiteral("コピー")))
      << items.join(QLatin1Char('|')).toStdString();
}

TEST(ProgramIcon, HasEverySizeOfTheInstalledIconFiles) {
  for (const char* name : {"vornelpad", "vornelnav"}) {
    const QString program = QString::fromLatin1(name);
    const QIcon icon = ProgramIcon(program);
    ASSERT_FALSE(icon.isNull()) << program.toStdString();
    // Each program's icon must offer seven sizes, and a request for 48 must give a pixmap of
    // exactly 48 by 48.
    EXPECT_EQ(icon.availableSizes().size(), 7) << program.toStdString();
    EXPECT_EQ(icon.pixmap(48).size(), QSize(48, 48)) << program.toStdString();
  }
}

}  // namespace
}  // namespace vornel::desktop
