// What users expect of a text window: find, wrap, zoom, the title, remembered settings and
// a dictionary list that follows its folders.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <filesystem>

#include "converter/window/changes_presenter.h"
#include "converter/window/changes_view.h"
#include "converter/window/pane_find.h"
#include "converter/window/pane_text.h"
#include "converter/window/pane_view_options.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

// Collects the list's entries top to bottom, so a whole list can be compared in one check.
QStringList Entries(const QListWidget& list) {
  QStringList entries;
  for (int row = 0; row < list.count(); ++row) entries << list.item(row)->text();
  return entries;
}

QString Selected(const QPlainTextEdit& pane) {
  return pane.textCursor().selectedText();
}

using TextWindowTest = ConverterDialogTest;

TEST_F(TextWindowTest, FindWorksInThePaneLastFocusedAndGoesRoundTheEnd) {
  OpenWindow();
  window().sourcePane().setText("one two\r\nONE one");
  window().resultPane().setText("xx one");
  window().sourcePane().setFocus();
  QTest::keyClick(&window().sourcePane(), Qt::Key_F, Qt::ControlModifier);
  PaneFind& find = window().find();
  ASSERT_NE(find.findWindow(), nullptr);
  EXPECT_TRUE(find.findWindow()->isVisible());
  find.setText(QStringLiteral("one"));
  find.findWindow()->hide();

  // F3 steps through every match, case ignored, then starts again at the top.
  window().sourcePane().setFocus();
  window().sourcePane().moveCursor(QTextCursor::Start);
  // These starts show that CR+LF takes one position: "one two" fills 0 to 6 and the break 7, so
  // "ONE" starts at 8 and the last "one" at 12. The fourth F3 goes round to 0.
  const int expectedStarts[] = {0, 8, 12, 0};
  for (const int start : expectedStarts) {
    QTest::keyClick(&window().sourcePane(), Qt::Key_F3);
    EXPECT_EQ(window().sourcePane().textCursor().selectionStart(), start);
    EXPECT_EQ(Selected(window().sourcePane()).toLower(), QStringLiteral("one"));
  }
  // Shift+F3 searches backward, so from the match at 0 it goes round to the last match at 12.
  QTest::keyClick(&window().sourcePane(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(window().sourcePane().textCursor().selectionStart(), 12);

  // The result pane, once it has the focus.
  window().resultPane().setFocus();
  QTest::keyClick(&window().resultPane(), Qt::Key_F3);
  EXPECT_EQ(&find.target(), &window().resultPane());
  // In "xx one" the match starts at 3. target() shows the search followed the focus to the result
  // pane.
  EXPECT_EQ(window().resultPane().textCursor().selectionStart(), 3);

  // Not found: said, and the selection stays.
  find.setText(QStringLiteral("three"));
  // A miss returns false, keeps the selection at 3 and names the text searched for in the status.
  EXPECT_FALSE(find.FindNext());
  EXPECT_EQ(window().resultPane().textCursor().selectionStart(), 3);
  EXPECT_TRUE(find.status().contains(QStringLiteral("three")));
}

TEST_F(TextWindowTest, WrapBreaksLongLinesAtThePaneEdge) {
  OpenWindow();
  std::string longLine;
  // 300 repeats make one line far wider than the pane, so without wrap the horizontal scroll bar
  // must have a range.
  for (int n = 0; n < 300; ++n) longLine += "あいうえお ";
  window().sourcePane().setText(longLine);
  // Lets the pending layout run before the scroll bar's range is read.
  QApplication::processEvents();
  EXPECT_GT(window().sourcePane().horizontalScrollBar()->maximum(), 0);

  // One action wraps both panes at the widget's width. The first block then takes several layout
  // lines, and the horizontal range drops to 0.
  window().actions().wrapLines->setChecked(true);
  QApplication::processEvents();
  for (TextPane* pane : {&window().sourcePane(), &window().resultPane()}) {
    EXPECT_EQ(pane->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  }
  EXPECT_EQ(window().sourcePane().horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(window().sourcePane().document()->firstBlock().layout()->lineCount(), 1);
  // The text is what it was: wrapping is only how it shows.
  EXPECT_EQ(window().sourcePane().text(), longLine);

  window().actions().wrapLines->setChecked(false);
  EXPECT_EQ(window().sourcePane().lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(TextWindowTest, ZoomKeysAndCtrlWheelResizeBothPanes) {
  OpenWindow();
  const qreal base = window().sourcePane().font().pointSizeF();
  // Gives the source pane's size as an offset from the starting size, and checks each time that
  // both panes have the same size.
  const auto size = [&] {
    EXPECT_EQ(window().sourcePane().font().pointSizeF(), window().resultPane().font().pointSizeF());
    return window().sourcePane().font().pointSizeF() - base;
  };
  QWidget* pane = &window().sourcePane();
  pane->setFocus();
  // Each step is a Ctrl key and the expected offset in points: plus and equal each add one, minus
  // takes one away, and 0 goes back to the starting size.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    qreal expected;
  } steps[] = {
      {Qt::Key_Plus, Qt::ControlModifier, 1},   {Qt::Key_Equal, Qt::ControlModifier, 2},
      {Qt::Key_Minus, Qt::ControlModifier, 1},  {Qt::Key_0, Qt::ControlModifier, 0},
      {Qt::Key_Minus, Qt::ControlModifier, -1},
  };
  for (const auto& step : steps) {
    QTest::keyClick(pane, step.key, step.modifiers);
    EXPECT_EQ(size(), step.expected) << step.key;
  }
  // Ctrl with the wheel over a pane: up enlarges; without Ctrl it scrolls as ever.
  QWidget* viewport = window().resultPane().viewport();
  const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
  // A delta of 120 upward with Ctrl takes the size from -1 back to 0. The same event without Ctrl
  // must leave the size at 0.
  QWheelEvent up(centre, viewport->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton,
                 Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &up);
  EXPECT_EQ(size(), 0);
  QWheelEvent plain(centre, viewport->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &plain);
  EXPECT_EQ(size(), 0);
  // Bounded both ways.
  for (int n = 0; n < 100; ++n) window().actions().zoomOut->trigger();
  EXPECT_EQ(window().viewOptions().zoom(), PaneViewOptions::kSmallest);
  EXPECT_GT(window().sourcePane().font().pointSizeF(), 0);
}

TEST_F(TextWindowTest, TitleNamesTheFileAndMarksUnkeptText) {
  WriteFile("notes.txt", "abc\n");
  OpenWindow();
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Vornelpad"));
  QTest::keyClicks(&window().sourcePane(), QStringLiteral("x"));
  // Typing in a fresh window adds the unsaved mark and the untitled name. Opening a file shows its
  // name, typing marks it again, and saving drops the mark and takes the new file's name.
  EXPECT_EQ(window().windowTitle(), QStringLiteral("*無題 - Vornelpad"));

  window().OpenFile(QString::fromStdString((root() / "notes.txt").string()));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("notes.txt - Vornelpad"));
  QTest::keyClicks(&window().sourcePane(), QStringLiteral("y"));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("*notes.txt - Vornelpad"));

  desktop_.saveChoice = QString::fromStdString((root() / "saved.txt").string());
  window().actions().saveText->trigger();
  EXPECT_EQ(window().windowTitle(), QStringLiteral("saved.txt - Vornelpad"));
}

TEST_F(TextWindowTest, SettingsSurviveARestart) {
  WriteDictionary("a", "");
  WriteDictionary("b", "");
  OpenWindow();
  // Window size, dictionary, wrap, two zoom steps, the changes view and its splitter are all set
  // before Quit. The second OpenWindow must restore each of them.
  window().setGeometry(120, 90, 700, 520);
  QApplication::processEvents();
  // The geometry is read back after events are processed, so the size compared after the restart
  // is the one the window actually got.
  const QRect geometry = window().geometry();
  SelectDictionary(QStringLiteral("b"));
  window().actions().wrapLines->setChecked(true);
  window().actions().zoomIn->trigger();
  window().actions().zoomIn->trigger();
  window().actions().showChanges->setChecked(true);
  window().changes().view()->splitter().setSizes({100, 500});
  const QList<int> splitterSizes = window().changes().view()->splitter().sizes();
  window().Quit();
  ASSERT_FALSE(window().isVisible());

  OpenWindow();
  EXPECT_EQ(window().size(), geometry.size());
  EXPECT_EQ(window().dictionaryList().currentItem()->text(), QStringLiteral("b"));
  EXPECT_TRUE(window().actions().wrapLines->isChecked());
  EXPECT_EQ(window().sourcePane().lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(window().viewOptions().zoom(), 2);
  EXPECT_TRUE(window().actions().showChanges->isChecked());
  ASSERT_NE(window().changes().view(), nullptr);
  EXPECT_EQ(window().changes().view()->splitter().sizes(), splitterSizes);
  // The panes are laid out for the remembered size, not the first one.
  EXPECT_EQ(window().resultPane().geometry().bottom(), window().clientArea().height() - 1);
}

TEST_F(TextWindowTest, DictionaryListFollowsTheFoldersKeepingTheSelection) {
  WriteDictionary("b", "");
  WriteDictionary("d", "");
  OpenWindow();
  SelectDictionary(QStringLiteral("d"));

  // A file added to the dictionary folder appears with no user action. The list stays in name
  // order, and the selection stays on d.
  WriteDictionary("a", "");
  // Folder changes are picked up asynchronously, so the check is retried for up to 5000 ms.
  QTRY_COMPARE_WITH_TIMEOUT(
      Entries(window().dictionaryList()),
      (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}), 5000);
  EXPECT_EQ(window().dictionaryList().currentItem()->text(), QStringLiteral("d"));

  std::filesystem::remove(root() / "dic" / "b.dic");
  QTRY_COMPARE_WITH_TIMEOUT(Entries(window().dictionaryList()),
                            (QStringList{QStringLiteral("a"), QStringLiteral("d")}), 5000);
  EXPECT_EQ(window().dictionaryList().currentItem()->text(), QStringLiteral("d"));

  // The user's folder, created while the window is open.
  const std::filesystem::path user =
      std::filesystem::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "vornel" / "dic";
  std::filesystem::create_directories(user);
  WriteFile(user / "mine.dic", "");
  QTRY_VERIFY_WITH_TIMEOUT(Entries(window().dictionaryList()).contains(QStringLiteral("mine")),
                           5000);
  // Removed at the end so the folder does not carry into later tests.
  std::filesystem::remove_all(user);
}

TEST_F(TextWindowTest, ALargeResultGoesInWholeAsOneUndoableEdit) {
  // Short lines, lines long enough to be shown cut, lone CR and LF: about 800,000 units.
  std::string text;
  // Every 50th line is 5000 x's long and every 97th line adds a lone CR and LF. The loop runs
  // until the text holds at least 800,000 bytes.
  for (int n = 0; text.size() < 800000; ++n) {
    text += n % 50 == 0 ? std::string(5000, 'x') + "\r\n" : "かな " + std::to_string(n) + "\r\n";
    if (n % 97 == 0) text += "lone\rcr\nlf";
  }
  WriteDictionary("d", "かな\tカナ\n");
  OpenWindow();
  window().sourcePane().setText(text);
  window().actions().convert->trigger();
  // Builds the expected text by replacing each かな in turn. The search goes on from the
  // replacement's position, and カナ has the same byte length.
  std::string expected = text;
  for (std::size_t at = expected.find("かな"); at != std::string::npos;
       at = expected.find("かな", at)) {
    expected.replace(at, std::string("かな").size(), "カナ");
  }
  EXPECT_EQ(window().resultPane().text(), expected);
  // After the conversion, convert is enabled again and the result pane is editable. One undo
  // empties the pane, so the whole result went in as a single edit.
  EXPECT_TRUE(window().actions().convert->isEnabled());
  EXPECT_FALSE(window().resultPane().isReadOnly());
  window().resultPane().undo();
  EXPECT_EQ(window().resultPane().text(), "");
}

}  // namespace
}  // namespace vornel::converter::testing
