// The three conversions, driven from the keyboard on the real window.

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

class ConversionCommandsTest : public ConverterDialogTest {
 protected:
  // Every test here uses this one chain dictionary. It is written before OpenWindow, so the list
  // filled when the window opens already holds it. Forward, (a, b) then (b, c) turn a into c;
  // back, last pair first, they turn c into a; values to keys, first pair first, they turn c into
  // b.
  ConversionCommandsTest() {
    // (a, b) then (b, c): the three orders give three different answers.
    WriteDictionary("chain", "a\tb\nb\tc\n");
  }

  // F5, Ctrl+F5 and Convert selection (on a selection), each closing the boxes it shows.
  std::vector<ShownBox> RunAllThreeConversions() {
    std::vector<ShownBox> all;
    const std::function<void()> commands[] = {
        [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5); },
        [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5, Qt::ControlModifier); },
        [&] {
          // Convert selection acts only on a selection, so selecting everything makes it work on
          // the whole source, like the two key commands.
          window().sourcePane().selectAll();
          window().actions().convertSelection->trigger();
        },
    };
    for (const auto& command : commands) {
      // A closed box leaves the window as the desktop would not. Making it active again before
      // each command lets every command meet the same window state.
      ReactivateWindow();
      // The boxes of all three commands go into one list in order, so a caller can expect exactly
      // one box per command by checking the size for 3.
      for (const ShownBox& box : CloseBoxesDuring(command)) all.push_back(box);
    }
    return all;
  }

  // Opens the Convert menu with Alt+C and picks Convert selection with its letter S.
  void ConvertSelectionFromMenuKeys() {
    QTest::keyClick(&window().sourcePane(), Qt::Key_C, Qt::AltModifier);
    // Alt+C leaves the menu open as the active popup, and the next key press is sent to that popup
    // rather than to the pane.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // An ASSERT in a void helper only returns from the helper; the calling test then fails at its
    // own checks.
    ASSERT_NE(menu, nullptr) << "Alt+C opened no menu";
    // Checking the title, with its accelerator C, makes sure that S picks from the Convert menu
    // and not from some other popup.
    ASSERT_EQ(menu->title(), QStringLiteral("変換(&C)"));
    QTest::keyClick(menu, Qt::Key_S);
  }
};

TEST_F(ConversionCommandsTest, F5ConvertsForwardFromTheListAndBothPanes) {
  OpenWindow();
  // Focus moves through the list and both panes in turn, and F5 must convert the source from each
  // of them.
  QWidget* const places[] = {&window().dictionaryList(), &window().sourcePane(),
                             &window().resultPane()};
  for (QWidget* place : places) {
    window().sourcePane().setText("a b c");
    window().resultPane().setText("");
    place->setFocus();
    // Forward means keys to values, first pair first: (a, b) turns "a b c" into "b b c", then (b,
    // c) turns that into "c c c".
    QTest::keyClick(place, Qt::Key_F5);
    EXPECT_EQ(window().resultPane().text(), "c c c") << place->objectName().toStdString();
    // The source is only read; the converted text goes to the result pane.
    EXPECT_EQ(window().sourcePane().text(), "a b c");
  }
}

TEST_F(ConversionCommandsTest, CtrlF5ConvertsBackLastPairFirst) {
  OpenWindow();
  QWidget* const places[] = {&window().dictionaryList(), &window().sourcePane(),
                             &window().resultPane()};
  for (QWidget* place : places) {
    window().sourcePane().setText("c b a");
    window().resultPane().setText("");
    // Backward means values to keys, last pair first: (b, c) turns "c b a" into "b b a", then (a,
    // b) turns that into "a a a".
    QTest::keyClick(place, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(window().resultPane().text(), "a a a") << place->objectName().toStdString();
  }
}

TEST_F(ConversionCommandsTest, ConvertSelectionChangesOnlyTheSelectionFirstPairFirst) {
  OpenWindow();
  window().sourcePane().setText("c|c|c");
  window().resultPane().setText("untouched");
  QTextCursor cursor = window().sourcePane().textCursor();
  // Positions 2 to 3 select only the middle c, between the two bars.
  cursor.setPosition(2);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  window().sourcePane().setTextCursor(cursor);
  window().sourcePane().setFocus();

  ConvertSelectionFromMenuKeys();

  // Values to keys, first pair first: (a, b) finds no b, then (b, c) turns c into b.
  EXPECT_EQ(window().sourcePane().text(), "c|b|c");
  // Convert selection replaces the text in the source pane itself and writes nothing to the result
  // pane.
  EXPECT_EQ(window().resultPane().text(), "untouched");
}

TEST_F(ConversionCommandsTest, ConvertSelectionWithoutSelectionChangesNothing) {
  OpenWindow();
  window().sourcePane().setText("ccc");
  // With the cursor at the end, nothing is selected. Converting the whole text would have turned
  // "ccc" into "bbb".
  window().sourcePane().moveCursor(QTextCursor::End);
  window().actions().convertSelection->trigger();
  EXPECT_EQ(window().sourcePane().text(), "ccc");
}

TEST_F(ConversionCommandsTest, ConvertAgainMovesResultUpThenReverseConvertsIt) {
  OpenWindow();
  window().sourcePane().setText("a\r\n");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  ASSERT_EQ(window().resultPane().text(), "c\r\n");

  // Convert again moves the result up into the source pane and empties the result pane.
  window().actions().convertAgain->trigger();
  EXPECT_EQ(window().sourcePane().text(), "c\r\n");
  EXPECT_EQ(window().resultPane().text(), "");

  // Ctrl+F5 on "c\r\n" gives "b" through (b, c), then "a" through (a, b); the CR LF is left
  // untouched.
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(window().resultPane().text(), "a\r\n");
}

TEST_F(ConversionCommandsTest, ControlCharactersAndLoneLineBreaksSurviveLaterConversions) {
  // TAB, BACKSPACE and CR LF from escapes, a lone CR written into the value as it is.
  WriteDictionary("insert", "1\t\\t\n2\t\\b\n3\t\\n\n4\tx\ry\n");
  // The CR of every line break removed: what is left is a lone LF.
  WriteDictionary("strip", "\r\t\n");
  // No key of this dictionary occurs in the text, so converting with it must return the source
  // byte for byte.
  WriteDictionary("nothing", "zzz\tq\n");
  OpenWindow();

  window().sourcePane().setText("1 2 3 4");
  SelectDictionary("insert");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  // 1 becomes TAB, 2 becomes BACKSPACE, 3 becomes CR LF and 4 becomes x, a lone CR, y; the spaces
  // between them are kept.
  const std::string inserted = "\t \b \r\n x\ry";
  ASSERT_EQ(window().resultPane().text(), inserted);

  // Moving the result up and converting with nothing shows whether the source pane kept every
  // control character and the lone CR.
  window().actions().convertAgain->trigger();
  SelectDictionary("nothing");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  EXPECT_EQ(window().resultPane().text(), inserted);

  SelectDictionary("strip");
  // The source still holds the inserted text. Stripping each CR leaves a lone LF from the CR LF
  // and turns x\ry into xy.
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  const std::string stripped = "\t \b \n xy";
  ASSERT_EQ(window().resultPane().text(), stripped);

  window().actions().convertAgain->trigger();
  SelectDictionary("nothing");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  EXPECT_EQ(window().resultPane().text(), stripped);
}

TEST_F(ConversionCommandsTest, EditedDictionaryIsReadAgainByTheNextConversion) {
  OpenWindow();
  window().sourcePane().setText("a");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  EXPECT_EQ(window().resultPane().text(), "c");
  // The file is rewritten while the window stays open. The next F5 must read it again, so a now
  // maps straight to z.
  WriteDictionary("chain", "a\tz\n");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  EXPECT_EQ(window().resultPane().text(), "z");
}

TEST_F(ConversionCommandsTest, DeletedDictionaryShowsFileErrorAndChangesNothing) {
  OpenWindow();
  window().sourcePane().setText("a");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  ASSERT_EQ(window().resultPane().text(), "c");
  // One good conversion has already read chain before its file is removed.
  std::filesystem::remove(root() / "dic" / "chain.dic");
  window().sourcePane().setText("b");

  const auto boxes = RunAllThreeConversions();

  ASSERT_EQ(boxes.size(), 3u);
  const QString path = QString::fromStdString((root() / "dic" / "chain.dic").string());
  for (const ShownBox& box : boxes) {
    EXPECT_EQ(box.title, QStringLiteral("Vornelpad"));
    EXPECT_TRUE(box.text.contains(path)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("ファイルが見つかりません")))
        << box.text.toStdString();
  }
  // A failed conversion writes to neither pane.
  EXPECT_EQ(window().sourcePane().text(), "b");
  EXPECT_EQ(window().resultPane().text(), "c");
  // The pairs read by the last good conversion stay as they were: two pairs, the second keyed b.
  ASSERT_EQ(window().pairs().Count, 2);
  EXPECT_EQ(window().pairs().Keys[1], "b");
}

TEST_F(ConversionCommandsTest, EmptyListMakesConversionsSayThereIsNoDictionary) {
  // Without the dic folder, the list opens empty.
  std::filesystem::remove_all(root() / "dic");
  OpenWindow();
  window().sourcePane().setText("a");
  window().resultPane().setText("r");
  const auto boxes = RunAllThreeConversions();
  ASSERT_EQ(boxes.size(), 3u);
  const QString programFolder = QString::fromStdString((root() / "dic").string());
  for (const ShownBox& box : boxes) {
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("辞書がありません"))) << box.text.toStdString();
    // The message names the folders searched, the start folder's first.
    EXPECT_TRUE(box.text.contains(QStringLiteral("  ") + programFolder + QStringLiteral("\n")))
        << box.text.toStdString();
  }
  EXPECT_EQ(window().sourcePane().text(), "a");
  EXPECT_EQ(window().resultPane().text(), "r");
}

TEST_F(ConversionCommandsTest, UnselectedListMakesConversionsAskForADictionary) {
  OpenWindow();
  // The list still holds chain, but no entry is chosen.
  window().dictionaryList().clearSelection();
  window().sourcePane().setText("a");
  const auto boxes = CloseBoxesDuring([&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("辞書が選択されていません")));
  // The one box is all that happens; the result pane stays empty.
  EXPECT_EQ(window().resultPane().text(), "");
}

}  // namespace
}  // namespace vornel::converter::testing
