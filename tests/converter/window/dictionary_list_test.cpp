// The dictionary list: what it shows, and what converting with its entries does.

#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

// Collects each row's text in display order, so a test can compare the whole list, an empty first
// entry included, against one QStringList.
QStringList Entries(const QListWidget& list) {
  QStringList entries;
  for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
  return entries;
}

using DictionaryListTest = ConverterDialogTest;

TEST_F(DictionaryListTest, ShowsBaseNamesWithoutRegardToCaseAndSelectsTheFirst) {
  WriteDictionary("c", "");
  WriteFile("dic/B.dic", "");
  WriteFile("dic/c.DIC", "c\tC\n");
  // Leaves only the upper-case c.DIC behind, so a listed "c" shows that a ".DIC" extension counts
  // as a dictionary.
  std::filesystem::remove(root() / "dic" / "c.dic");
  WriteFile("dic/a.dic", "");
  WriteFile("dic/.dic", "");
  WriteFile("dic/notes.txt", "");
  WriteFile("dic.dic", "");  // outside the folder
  std::filesystem::create_directory(root() / "dic" / "x.dic");
  OpenWindow();

  // x.dic is a folder, not a dictionary.
  EXPECT_EQ(Entries(window().dictionaryList()), (QStringList{QString(), "a", "B", "c"}));
  // The first row, here the empty entry, is current and selected as soon as the window opens.
  EXPECT_EQ(window().dictionaryList().currentRow(), 0);
  EXPECT_TRUE(window().dictionaryList().item(0)->isSelected());
}

// F5 on the list converts the source with the selected entry. The only pair is c to C, so "abc"
// becomes "abC", which proves the .DIC file was read.
TEST_F(DictionaryListTest, EntryFromAnUpperCaseExtensionLoads) {
  WriteFile("dic/c.DIC", "c\tC\n");
  OpenWindow();
  window().sourcePane().setText("abc");
  QTest::keyClick(&window().dictionaryList(), Qt::Key_F5);
  EXPECT_EQ(window().resultPane().text(), "abC");
}

// The list is read once at start, so "x" stays listed after its file is deleted. Converting with
// it must give exactly one box naming x.dic with "見つかりません", and must keep both the earlier result
// and the one pair loaded from a.dic.
TEST_F(DictionaryListTest, ListedFileGoneAfterStartReportsAFileError) {
  WriteDictionary("a", "a\tA\n");
  WriteDictionary("x", "a\tX\n");
  OpenWindow();
  window().sourcePane().setText("a");
  QTest::keyClick(&window().dictionaryList(), Qt::Key_F5);
  ASSERT_EQ(window().resultPane().text(), "A");

  std::filesystem::remove(root() / "dic" / "x.dic");
  SelectDictionary("x");
  const auto boxes =
      CloseBoxesDuring([&] { QTest::keyClick(&window().dictionaryList(), Qt::Key_F5); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("x.dic"))) << boxes[0].text.toStdString();
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("見つかりません")))
      << boxes[0].text.toStdString();
  EXPECT_EQ(window().resultPane().text(), "A");
  // A failed load leaves the pairs from the last good dictionary in place: one pair, from a.dic.
  EXPECT_EQ(window().pairs().Count, 1);
}

// Without the dic folder there is no message box and the list is empty. Ctrl+N still clears both
// panes, and with no entry to pick, nothing is selected.
TEST_F(DictionaryListTest, MissingFolderGivesAnEmptyListSilently) {
  std::filesystem::remove_all(root() / "dic");
  const auto boxes = CloseBoxesDuring([&] { OpenWindow(); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(window().dictionaryList().count(), 0);

  window().sourcePane().setText("s");
  window().resultPane().setText("r");
  QTest::keyClick(&window().sourcePane(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(window().sourcePane().text(), "");
  EXPECT_EQ(window().resultPane().text(), "");
  EXPECT_TRUE(window().dictionaryList().selectedItems().isEmpty());
}

// A click that would normally clear or toggle the selection must leave row 1 selected, so a
// dictionary is always chosen.
TEST_F(DictionaryListTest, ClicksNeverLeaveTheListWithoutASelection) {
  WriteDictionary("a", "");
  WriteDictionary("b", "");
  OpenWindow();
  QListWidget& list = window().dictionaryList();
  const QRect second = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  ASSERT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});

  // Blank space below the entries, and Ctrl+click on the selected entry.
  const QPoint blank(second.center().x(), second.bottom() + 3 * second.height());
  // Guards the test itself: if the point hit an entry, the click below would not exercise blank
  // space.
  ASSERT_EQ(list.itemAt(blank), nullptr);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, blank);
  EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, second.center());
  EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});
}

// b.dic is written after the window opened. Even New, which reselects the first entry, does not
// reread the folder.
TEST_F(DictionaryListTest, ListIsNotRefreshedWhileTheWindowRuns) {
  WriteDictionary("a", "");
  OpenWindow();
  WriteDictionary("b", "");
  window().actions().newText->trigger();
  EXPECT_EQ(Entries(window().dictionaryList()), QStringList{"a"});
}

// XDG_DATA_HOME is pointed at a temporary folder so that the user's dictionaries sit in
// dataHome/vornel/dic. Shared.dic (user) and shared.dic (start folder) differ only in case and
// show as one entry, spelled "shared". Converting with it gives "start folder", so the start
// folder's file wins. The CP932 file name shows decoded.
TEST_F(DictionaryListTest, TheUsersDictionariesShowAndTheStartFoldersWin) {
  QTemporaryDir dataHome;
  const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  const std::filesystem::path user = dataHome.path().toStdString() + "/vornel/dic";
  std::filesystem::create_directories(user);
  std::ofstream(user / "mine.dic") << "a\tmine\n";
  std::ofstream(user / "Shared.dic") << "a\tuser\n";
  WriteDictionary("shared", "a\tstart folder\n");
  WriteFile("dic/\x94\x4c.dic", "a\tcat\n");  // 猫.dic in CP932
  OpenWindow();
  // It is enough to restore this right after OpenWindow, because the list is built only when the
  // window opens.
  qputenv("XDG_DATA_HOME", oldDataHome);

  EXPECT_EQ(Entries(window().dictionaryList()),
            (QStringList{"mine", "shared", QString::fromUtf8("猫")}));
  const std::vector<std::pair<QString, std::string>> cases = {
      {"mine", "mine"}, {"shared", "start folder"}, {QString::fromUtf8("猫"), "cat"}};
  // Each entry is selected in turn and "a" is converted with it; the result shows which file lies
  // behind the entry.
  for (const auto& [entry, expected] : cases) {
    SelectDictionary(entry);
    window().sourcePane().setText("a");
    QTest::keyClick(&window().dictionaryList(), Qt::Key_F5);
    EXPECT_EQ(window().resultPane().text(), expected) << entry.toStdString();
  }
}

}  // namespace
}  // namespace vornel::converter::testing
