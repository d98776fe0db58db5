// The text pane on a real QPlainTextEdit: what goes in comes out.

#include "converter/window/text_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <string>

#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

class TextPaneTest : public ConverterDialogTest {
 protected:
  // The pane is shown so that setFocus and the typed keys in the tests reach a visible widget.
  TextPaneTest() { pane_.show(); }
  TextPane pane_;
};

TEST_F(TextPaneTest, WhatIsSetReadsBackUnchanged) {
  // The explicit length 20 keeps the embedded NUL in the string, and the literal's closing NUL as
  // well. Every text must come back byte for byte.
  const std::string texts[] = {
      "",
      "line\r\nline\r\n",
      "lone\rcr and lone\nlf\n\r",
      std::string("tab\tbackspace\bnul\0!", 20),
      "\u2029\u2028\u00A0\uFDD0\uFDD1\u240D\u240A\uFDEF",
      "かな漢字𠀋\r\n",
  };
  for (const std::string& text : texts) {
    pane_.setText(text);
    EXPECT_EQ(pane_.text(), text);
  }
}

// Return must store CR+LF, not a bare LF, so "ab", Return, Ctrl+Tab, "c" reads back as
// "ab\r\n\tc".
TEST_F(TextPaneTest, TypedEnterIsCrLfAndCtrlTabTypesATab) {
  pane_.setFocus();
  QTest::keyClicks(&pane_, QStringLiteral("ab"));
  QTest::keyClick(&pane_, Qt::Key_Return);
  QTest::keyClick(&pane_, Qt::Key_Tab, Qt::ControlModifier);
  QTest::keyClicks(&pane_, QStringLiteral("c"));
  EXPECT_EQ(pane_.text(), "ab\r\n\tc");
}

// Copy offers two forms. text/plain turns each CR+LF into LF for other programs. The program's own
// format keeps the exact bytes, and a paste into a pane takes those, so the lone CR and LF come
// back apart from the CR+LF.
TEST_F(TextPaneTest, CopyGivesLfTextToOthersAndTheExactTextToPanes) {
  pane_.setText("x\ry\r\nz\n");
  pane_.selectAll();
  pane_.copy();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text(), QStringLiteral("x\ry\nz\n"));
  EXPECT_EQ(copied->data(QStringLiteral("application/x-vornel-text")), QByteArray("x\ry\r\nz\n"));

  // Back into a pane, the lone CR and LF stay apart from the line break.
  pane_.setText("[]");
  // Puts the cursor between the brackets, so the pasted text lands inside them.
  QTextCursor cursor = pane_.textCursor();
  cursor.setPosition(1);
  pane_.setTextCursor(cursor);
  pane_.paste();
  EXPECT_EQ(pane_.text(), "[x\ry\r\nz\n]");
}

TEST_F(TextPaneTest, TextFromAnotherProgramGetsThePanesLineBreaks) {
  // text/plain only, as any other program offers it.
  QApplication::clipboard()->setText(QStringLiteral("p\rq\nr\r\ns\u240D"));
  pane_.setText("[]");
  QTextCursor cursor = pane_.textCursor();
  cursor.setPosition(1);
  pane_.setTextCursor(cursor);
  pane_.paste();
  EXPECT_EQ(pane_.text(), "[p\r\nq\r\nr\r\ns\u240D]");
}

// The whole replacement is a single undo step, so one undo brings back both the CR+LF and the lone
// CR.
TEST_F(TextPaneTest, ReplaceAllUndoableIsOneStepOfUndo) {
  pane_.setText("first\r\nlone\r");
  pane_.replaceAllUndoable("");
  EXPECT_EQ(pane_.text(), "");
  pane_.undo();
  EXPECT_EQ(pane_.text(), "first\r\nlone\r");
}

TEST_F(TextPaneTest, ReplaceSelectionNeverSplitsAnEscapedCharacter) {
  pane_.setText("a\rb");  // pane units: a, CR symbol, b
  QTextCursor cursor = pane_.textCursor();
  cursor.setPosition(0);
  // Positions count pane units, and the lone CR takes one, so 0 to 2 selects "a" and the CR. The
  // callback gets those bytes, and its rewritten piece replaces the selection.
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  pane_.setTextCursor(cursor);
  std::string seen;
  pane_.replaceSelection([&seen](std::string& piece) {
    seen = piece;
    piece = "<" + piece + ">";
    return true;
  });
  EXPECT_EQ(seen, "a\r");
  EXPECT_EQ(pane_.text(), "<a\r>b");

  pane_.setText("\u2029");  // one character, held as two units
  cursor = pane_.textCursor();
  cursor.setPosition(1);
  // The selection starts at 1, inside the one character's two units. The piece handed over is
  // still the whole character, and returning it unchanged leaves the text as it was.
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  pane_.setTextCursor(cursor);
  pane_.replaceSelection([&seen](std::string& piece) {
    seen = piece;
    return true;
  });
  EXPECT_EQ(seen, "\u2029");
  EXPECT_EQ(pane_.text(), "\u2029");
}

TEST_F(TextPaneTest, ReplaceSelectionLeavesThePaneAloneWhenTheConversionIsCancelled) {
  pane_.setText("abc");
  QTextCursor cursor = pane_.textCursor();
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  pane_.setTextCursor(cursor);
  // Typing "B" first leaves an edit on the undo stack, so the last check can show that the
  // cancelled replace did not remove it.
  pane_.insertPlainText("B");
  cursor.setPosition(0);
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  pane_.setTextCursor(cursor);
  // Returning false cancels: the rewritten piece is ignored, and the text and the selection of "a"
  // stay.
  pane_.replaceSelection([](std::string& piece) {
    piece = "changed";
    return false;
  });
  EXPECT_EQ(pane_.text(), "aBc");
  EXPECT_EQ(pane_.textCursor().selectedText(), QStringLiteral("a"));
  EXPECT_TRUE(pane_.document()->isUndoAvailable());
}

}  // namespace
}  // namespace vornel::converter::testing
