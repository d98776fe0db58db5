// A line longer than a pane shows uncut: it is shown in pieces, and nothing that reads or
// edits the text ever sees where it was cut.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "converter/window/pane_text.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

constexpr std::size_t kPiece = TextPane::kLongestShownLine;

// One line of about `pieces` pieces holding every kind of character a pane keeps apart:
// lone CR and LF, escaped characters, surrogate pairs and combining accents.
std::string LongLine(std::size_t pieces) {
  const std::string parts[] = {"a", "あ", "e\u0301", "𠀋", "\u2029", "\r", "\n", "\uFDEF", " "};
  std::string line;
  for (std::size_t i = 0; ConverterTextToPane(line).size() < pieces * kPiece; ++i) {
    line += parts[(i * 5 + i / 7) % std::size(parts)];
  }
  return line;
}

// The converter text of the pane units [start, end) of text.
std::string PaneUnits(const std::string& text, std::size_t start, std::size_t end) {
  return PaneToConverterText(ConverterTextToPane(text).substr(start, end - start));
}

// The pane position at or before position that splits no unit of text.
std::size_t WholeUnit(const std::string& text, std::size_t position) {
  return WidenToWholeUnits(ConverterTextToPane(text), position, position).start;
}

class LongLineTest : public ConverterDialogTest {
 protected:
  LongLineTest() {
    pane_.resize(400, 200);
    pane_.show();
  }

  // Puts the caret at a document position, selecting from anchor when one is given.
  void Select(int position, int anchor = -1) {
    QTextCursor cursor = pane_.textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    pane_.setTextCursor(cursor);
  }
  // The document position of the start of block number.
  int BlockStart(int number) { return pane_.document()->findBlockByNumber(number).position(); }

  TextPane pane_;
};

TEST_F(LongLineTest, ALongLineIsShownInPiecesAndReadsBackExactly) {
  const std::string text = "first\r\n" + LongLine(3) + "\r\nlast";
  pane_.setText(text);
  EXPECT_EQ(pane_.text(), text);
  EXPECT_GE(pane_.document()->blockCount(), 3 + 2);
  for (QTextBlock block = pane_.document()->begin(); block.isValid(); block = block.next()) {
    EXPECT_LE(static_cast<std::size_t>(block.length() - 1), kPiece);
  }
  // The pieces and the marks at their ends are painted.
  pane_.horizontalScrollBar()->setValue(pane_.horizontalScrollBar()->maximum());
  EXPECT_FALSE(pane_.grab().isNull());

  // As one edit of undo, with the cuts back in place.
  const std::string other = LongLine(2) + "\r\n" + LongLine(1);
  pane_.replaceAllUndoable(other);
  EXPECT_EQ(pane_.text(), other);
  pane_.undo();
  EXPECT_EQ(pane_.text(), text);
  pane_.redo();
  EXPECT_EQ(pane_.text(), other);
}

TEST_F(LongLineTest, CopySelectionConversionAndPasteSeeNoCuts) {
  const std::string line = LongLine(3);
  pane_.setText(line);
  // From the middle of the first piece over two cuts to the middle of the third.
  const std::size_t paneStart = WholeUnit(line, 10);
  const std::size_t paneEnd = WholeUnit(line, static_cast<std::size_t>(BlockStart(2)) - 2 + 10);
  const int start = static_cast<int>(paneStart);
  const int end = static_cast<int>(paneEnd) + 2;
  const std::string middle = PaneUnits(line, paneStart, paneEnd);

  Select(end, start);
  pane_.copy();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->data(QStringLiteral("application/x-vornel-text")).toStdString(), middle);

  std::string seen;
  pane_.replaceSelection([&seen](std::string& piece) {
    seen = piece;
    piece = "<" + piece + ">";
    return true;
  });
  EXPECT_EQ(seen, middle);
  const std::string converted = PaneUnits(line, 0, paneStart) + "<" + middle + ">" +
                                PaneUnits(line, paneEnd, ConverterTextToPane(line).size());
  EXPECT_EQ(pane_.text(), converted);

  // The whole line pasted back into the middle of a piece.
  QApplication::clipboard()->setMimeData(ClipboardMimeData(line));
  const std::size_t at = WholeUnit(converted, static_cast<std::size_t>(BlockStart(1)) - 1 + 3);
  Select(static_cast<int>(at) + 1);
  pane_.paste();
  const std::u16string before = ConverterTextToPane(converted);
  EXPECT_EQ(pane_.text(), PaneToConverterText(before.substr(0, at)) + line +
                              PaneToConverterText(before.substr(at)));
  for (QTextBlock block = pane_.document()->begin(); block.isValid(); block = block.next()) {
    EXPECT_LE(static_cast<std::size_t>(block.length() - 1), 2 * kPiece);
  }
}

TEST_F(LongLineTest, KeysAtACutActOnTheCharactersBesideIt) {
  // Cuts after the a's and after the b's; the caret is put at the end of the first piece
  // (before the cut) or at the start of the second (after it).
  const std::string as(kPiece, 'a');
  const std::string bs(kPiece, 'b');
  const std::string line = as + bs + "ccccc";
  const int endOfFirst = static_cast<int>(kPiece);
  const int startOfSecond = endOfFirst + 1;
  struct Case {
    const char* name;
    int caret;
    std::function<void(TextPane&)> keys;
    std::string want;
  };
  const auto keys = [](std::initializer_list<Qt::Key> list, Qt::KeyboardModifiers modifiers) {
    return [list, modifiers](TextPane& pane) {
      for (Qt::Key key : list) QTest::keyClick(&pane, key, modifiers);
    };
  };
  const std::string a1(kPiece - 1, 'a');
  const std::string b1(kPiece - 1, 'b');
  const Case cases[] = {
      {"right steps over the cut and a character", endOfFirst,
       keys({Qt::Key_Right, Qt::Key_X}, Qt::NoModifier), as + "bx" + b1 + "ccccc"},
      {"left steps over the cut and a character", startOfSecond,
       keys({Qt::Key_Left, Qt::Key_X}, Qt::NoModifier), a1 + "xa" + bs + "ccccc"},
      {"backspace removes the character before the cut", startOfSecond,
       keys({Qt::Key_Backspace}, Qt::NoModifier), a1 + bs + "ccccc"},
      {"delete removes the character after the cut", endOfFirst,
       keys({Qt::Key_Delete}, Qt::NoModifier), as + b1 + "ccccc"},
      {"shift+right selects the character after the cut", endOfFirst,
       [](TextPane& pane) {
         QTest::keyClick(&pane, Qt::Key_Right, Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_X);
       },
       as + "x" + b1 + "ccccc"},
      {"shift+left selects the character before the cut", startOfSecond,
       [](TextPane& pane) {
         QTest::keyClick(&pane, Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_X);
       },
       a1 + "x" + bs + "ccccc"},
      {"enter after the cut is a line break there", startOfSecond,
       keys({Qt::Key_Return}, Qt::NoModifier), as + "\r\n" + bs + "ccccc"},
      {"enter inside a piece, then typing", startOfSecond + 5,
       keys({Qt::Key_Return, Qt::Key_Z}, Qt::NoModifier),
       as + "bbbbb\r\nz" + std::string(kPiece - 5, 'b') + "ccccc"},
  };
  pane_.setFocus();
  for (const Case& c : cases) {
    pane_.setText(line);
    Select(c.caret);
    c.keys(pane_);
    EXPECT_EQ(pane_.text(), c.want) << c.name;
    // Undo brings back the line, with its cuts unseen.
    while (pane_.document()->isUndoAvailable()) pane_.undo();
    EXPECT_EQ(pane_.text(), line) << c.name;
  }

  // Enter on a selection from a piece into the next line: a line break, wherever the
  // selection ends.
  pane_.setText(line + "\r\nnext");
  Select(pane_.document()->lastBlock().position() + 2, startOfSecond + 5);
  QTest::keyClick(&pane_, Qt::Key_Return);
  EXPECT_EQ(pane_.text(), as + "bbbbb\r\nxt");

  // A line break typed into a piece stays one after the next key: Backspace removes it.
  pane_.setText(line);
  Select(startOfSecond + 5);
  QTest::keyClick(&pane_, Qt::Key_Return);
  QTest::keyClick(&pane_, Qt::Key_Backspace);
  EXPECT_EQ(pane_.text(), line);
}

TEST_F(LongLineTest, DeletingOverCutsUndoesAndRedoesExactly) {
  const std::string line = LongLine(4);
  pane_.setText(line);
  pane_.setFocus();
  // From the first piece over three cuts into the fourth.
  const std::size_t paneStart = WholeUnit(line, 7);
  const std::size_t paneEnd = WholeUnit(line, static_cast<std::size_t>(BlockStart(3)) - 3 + 7);
  Select(static_cast<int>(paneEnd) + 3, static_cast<int>(paneStart));
  QTest::keyClick(&pane_, Qt::Key_Delete);
  const std::u16string units = ConverterTextToPane(line);
  const std::string deleted =
      PaneToConverterText(units.substr(0, paneStart) + units.substr(paneEnd));
  EXPECT_EQ(pane_.text(), deleted);
  // Undo brings the cut blocks back as pieces, not as line breaks.
  pane_.undo();
  EXPECT_EQ(pane_.text(), line);
  pane_.redo();
  EXPECT_EQ(pane_.text(), deleted);
}

TEST_F(LongLineTest, F5AndSaveGiveTheLongLineExactly) {
  WriteDictionary("kana", "a\tA\nあ\tア\n");
  OpenWindow();
  const std::string line = LongLine(3);
  window().sourcePane().setText(line + "\r\n" + line);
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  std::string want = line;
  for (std::size_t at = 0; (at = want.find('a', at)) != std::string::npos;) want[at] = 'A';
  for (std::size_t at = 0; (at = want.find("あ", at)) != std::string::npos;) {
    want.replace(at, std::string("あ").size(), "ア");
  }
  want = want + "\r\n" + want;
  EXPECT_EQ(window().resultPane().text(), want);

  desktop_.saveChoice = QString::fromStdString((root() / "out.txt").string());
  window().actions().saveText->trigger();
  std::string saved = want;
  for (std::size_t at = 0; (at = saved.find("\r\n", at)) != std::string::npos;) {
    saved.replace(at, 2, "\n");
  }
  EXPECT_EQ(ReadFile("out.txt"), saved);
}

}  // namespace
}  // namespace vornel::converter::testing
