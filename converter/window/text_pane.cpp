#include "converter/window/text_pane.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>

#include "converter/window/clipboard_text.h"
#include "converter/window/pane_document.h"
#include "converter/window/pane_text.h"

namespace vornel::converter {
namespace {

constexpr QChar kCarriageReturnSymbol(0x240D);
constexpr QChar kLineFeedSymbol(0x240A);
// An escape mark in front of U+240D or U+240A makes that symbol stand for itself; paintEvent
// counts these marks to tell such symbols from lone breaks.
constexpr QChar kEscapeMark(0xFDEF);

// Draws the mark of a lone CR or LF over the character's cell: its two letters, small,
// in a frame, so that it shows the same whatever fonts are installed.
void DrawLoneBreakMark(QPainter& painter, const QRectF& cell, bool carriageReturn,
                       const QColor& background, const QColor& foreground) {
  // Filling the cell first hides whatever glyph the font draws for the symbol.
  painter.fillRect(cell, background);
  const QRectF frame = cell.adjusted(0.5, 1.5, -0.5, -1.5);
  painter.setPen(QPen(foreground, 1));
  painter.drawRoundedRect(frame, 2, 2);
  QFont small = painter.font();
  // The letters are 42% of the frame's height, and at least 6 pixels; e.g. a 20-pixel cell gives a
  // 17-pixel frame and a 7-pixel font.
  small.setPixelSize(std::max(6, static_cast<int>(frame.height() * 0.42)));
  small.setBold(true);
  painter.setFont(small);
  painter.drawText(frame, Qt::AlignCenter,
                   carriageReturn ? QStringLiteral("CR") : QStringLiteral("LF"));
}

// A small arrow after the last character of a piece of a cut line: the line goes on below.
void DrawCutMark(QPainter& painter, const QRectF& cell, const QColor& colour) {
  // The hook fits a square of the line's height: a stroke down at left + half the height, then
  // back left along the 70% line, ending in a head 15% high; for height 20 that is x from left to
  // left+10, y from top+5 to top+14.
  const qreal height = cell.height();
  const qreal left = cell.left() + 2;
  const qreal right = left + height * 0.5;
  const qreal top = cell.top() + height * 0.25;
  const qreal bottom = cell.top() + height * 0.7;
  const qreal head = height * 0.15;
  painter.setPen(QPen(colour, 1));
  const QPointF hook[] = {{right, top}, {right, bottom}, {left, bottom}};
  painter.drawPolyline(hook, 3);
  painter.drawLine(QPointF(left, bottom), QPointF(left + head, bottom - head));
  painter.drawLine(QPointF(left, bottom), QPointF(left + head, bottom + head));
}

}  // namespace

QMimeData* ClipboardMimeData(std::string_view text) {
  auto* mime = new QMimeData;
  // Other programs get PaneTextToPlainText's form, while the exact type carries the bytes
  // unchanged, so a paste into a pane brings back lone CRs and LFs.
  mime->setText(QString::fromStdString(PaneTextToPlainText(text)));
  mime->setData(QString::fromLatin1(kExactTextMimeType),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return mime;
}

QString DroppedLocalFile(const QMimeData& mime) {
  // Addresses that are not local files are skipped; without any local file the result is an empty
  // QString.
  if (!mime.hasUrls()) return {};
  for (const QUrl& url : mime.urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

TextPane::TextPane(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // In a dialog, TAB moves to the next control; Ctrl+TAB types a TAB (keyPressEvent).
  setTabChangesFocus(true);
  // The selection stays visible when another control has the focus.
  QPalette colours = palette();
  // The Active highlight colours are copied over the Inactive ones.
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(colours);
}

std::string TextPane::text() const {
  // The document is read back in pane form and then decoded to converter text.
  return PaneToConverterText(ReadPaneForm(*document()).text);
}

void TextPane::setText(std::string_view text) {
  // Starts from a cleared document, edit history and formats, as setPlainText does.
  setPlainText(QString());
  // Undo is off while the text goes in, so loading is no edit that Ctrl+Z could take back;
  // setModified(false) then marks the loaded text as unchanged.
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  InsertPaneText(cursor, ConverterTextToPane(text), kLongestShownLine);
  document()->setUndoRedoEnabled(true);
  document()->setModified(false);
  // The caret is put at the top, not after the inserted text.
  cursor.movePosition(QTextCursor::Start);
  setTextCursor(cursor);
}

void TextPane::replaceAllUndoable(std::string_view text) {
  replacePaneTextUndoable(ConverterTextToPane(text));
}

void TextPane::replacePaneTextUndoable(std::u16string_view pane) {
  QTextCursor cursor(document());
  // Undo stays enabled here, unlike setText, so inserting over a whole-document selection goes
  // into the edit history.
  cursor.select(QTextCursor::Document);
  InsertPaneText(cursor, pane, kLongestShownLine);
  cursor.movePosition(QTextCursor::Start);
  setTextCursor(cursor);
}

void TextPane::replaceSelection(const std::function<bool(std::string&)>& convert) {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  // The selection is mapped into pane-form offsets, where cuts take no room, then widened; e.g. a
  // start between U+FDEF and its code character moves back onto the U+FDEF.
  const PaneForm form = ReadPaneForm(*document());
  const PaneRange range = WidenToWholeUnits(form.text, form.ToPane(cursor.selectionStart()),
                                            form.ToPane(cursor.selectionEnd()));
  std::string piece = PaneToConverterText(
      std::u16string_view(form.text).substr(range.start, range.end - range.start));
  // convert may change piece in place; when it returns false, nothing in the document has been
  // touched.
  if (!convert(piece)) return;

  // The widened range is mapped back to document positions, which may lie in different blocks when
  // it spans cuts.
  cursor.setPosition(form.ToDocument(range.start, false));
  cursor.setPosition(form.ToDocument(range.end, true), QTextCursor::KeepAnchor);
  InsertPaneText(cursor, ConverterTextToPane(piece), kLongestShownLine);
  setTextCursor(cursor);
}

QMimeData* TextPane::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const PaneForm form = ReadPaneForm(*document());
  // Both ends go through pane form, so the copied text leaves out the cuts and is decoded before
  // it reaches ClipboardMimeData.
  const std::size_t start = form.ToPane(cursor.selectionStart());
  const std::size_t end = form.ToPane(cursor.selectionEnd());
  return ClipboardMimeData(
      PaneToConverterText(std::u16string_view(form.text).substr(start, end - start)));
}

bool TextPane::canInsertFromMimeData(const QMimeData* source) const {
  // Accepting local file addresses as well lets a file drag reach dropEvent.
  return source != nullptr && (source->hasFormat(QString::fromLatin1(kExactTextMimeType)) ||
                               source->hasText() || !DroppedLocalFile(*source).isEmpty());
}

void TextPane::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr) return;
  const QString exactType = QString::fromLatin1(kExactTextMimeType);
  std::string text;
  // The exact type is converter text already; plain text from elsewhere goes through
  // ForeignTextToPaneText. Data that carries only addresses inserts nothing here.
  if (source->hasFormat(exactType)) {
    text = source->data(exactType).toStdString();
  } else if (source->hasText()) {
    text = ForeignTextToPaneText(source->text().toStdString());
  } else {
    return;
  }
  QTextCursor cursor = textCursor();
  InsertPaneText(cursor, ConverterTextToPane(text), kLongestShownLine);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TextPane::dropEvent(QDropEvent* event) {
  const QString file = DroppedLocalFile(*event->mimeData());
  // A file is reported only when the exact type is absent, so a drag between panes inserts its
  // text even if addresses come with it.
  if (!file.isEmpty() && !event->mimeData()->hasFormat(QString::fromLatin1(kExactTextMimeType))) {
    event->acceptProposedAction();
    emit fileDropped(file);
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

void TextPane::keyPressEvent(QKeyEvent* event) {
  // Plain TAB moves the focus (setTabChangesFocus), so Ctrl+TAB is how a TAB gets typed.
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
    insertPlainText(QStringLiteral("\t"));
    return;
  }
  // A read-only pane skips cut handling and takes the default handling for every key.
  if (!isReadOnly() && handleKeyAtCut(*event)) return;
  QPlainTextEdit::keyPressEvent(event);
}

bool TextPane::handleKeyAtCut(const QKeyEvent& event) {
  // The keypad modifier is masked, so keypad Enter and keypad arrows count as plain keys; any
  // other modifier except Shift alone leaves the key to the default.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  const bool shift = modifiers == Qt::ShiftModifier;
  if (modifiers != Qt::NoModifier && !shift) return false;
  QTextCursor cursor = textCursor();
  // cutAhead: the caret is at the end of a block whose next block goes on with the same line, just
  // before a cut; cutBehind: the caret is at the start of such a continuing block, just after a
  // cut.
  const auto cutAhead = [&cursor] {
    return cursor.atBlockEnd() && cursor.block().next().isValid() &&
           ContinuesLine(cursor.block().next());
  };
  const auto cutBehind = [&cursor] {
    return cursor.atBlockStart() && ContinuesLine(cursor.block());
  };
  const QTextCursor::MoveMode mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A new block would continue the line like the block it is split from.
      if (shift || !ContinuesLine(cursor.block())) return false;
      // The line break goes in as pane text through InsertPaneText, the same path as every other
      // insertion.
      InsertPaneText(cursor, u"\u2029", kLongestShownLine);
      break;
    case Qt::Key_Right:
    case Qt::Key_Delete: {
      const bool remove = event.key() == Qt::Key_Delete;
      // Delete is handled only with no selection and no Shift; Right is handled with Shift, or
      // with no selection, because a plain Right with a selection only collapses it.
      if (!cutAhead() || (remove && (shift || cursor.hasSelection()))) return false;
      if (!remove && !shift && cursor.hasSelection()) return false;
      while (cutAhead()) cursor.setPosition(cursor.position() + 1, mode);
      if (remove) {
        cursor.deleteChar();
      } else {
        cursor.movePosition(QTextCursor::NextCharacter, mode);
      }
      break;
    }
    case Qt::Key_Left:
    case Qt::Key_Backspace: {
      const bool remove = event.key() == Qt::Key_Backspace;
      if (!cutBehind() || (remove && (shift || cursor.hasSelection()))) return false;
      if (!remove && !shift && cursor.hasSelection()) return false;
      while (cutBehind()) cursor.setPosition(cursor.position() - 1, mode);
      if (remove) {
        cursor.deletePreviousChar();
      } else {
        cursor.movePosition(QTextCursor::PreviousCharacter, mode);
      }
      break;
    }
    default:
      return false;
  }
  // The cursor is a copy of the widget's, so it has to be set back before ensureCursorVisible
  // scrolls to it.
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

void TextPane::paintEvent(QPaintEvent* event) {
  // The marks are painted after the default drawing, so they cover the symbols' glyphs.
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  const QRect area = event->rect();
  const QTextCursor cursor = textCursor();
  const QPalette colours = palette();
  const QColor markColour = colours.color(QPalette::Link);
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
    // Painting starts at firstVisibleBlock and stops at the first block below the repaint area.
    if (bounds.top() > area.bottom()) break;
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || !block.isVisible()) continue;
    const QString text = block.text();
    // A block whose next block continues its line ends at a cut; the arrow sits after the last
    // character of its last line, and only when that spot meets the repaint area.
    if (layout->lineCount() > 0 && block.next().isValid() && ContinuesLine(block.next())) {
      const QTextLine last = layout->lineAt(layout->lineCount() - 1);
      const qreal end = bounds.left() + last.cursorToX(last.textStart() + last.textLength());
      if (end <= area.right() && end + last.height() >= area.left()) {
        DrawCutMark(painter, QRectF(end, bounds.top() + last.y(), last.height(), last.height()),
                    markColour);
      }
    }
    for (int line = 0; line < layout->lineCount(); ++line) {
      const QTextLine textLine = layout->lineAt(line);
      // Only the characters that the visible width shows: a long line is not walked whole.
      const int first =
          std::max(textLine.textStart(), textLine.xToCursor(area.left() - bounds.left()) - 1);
      const int last = std::min(textLine.textStart() + textLine.textLength(),
                                textLine.xToCursor(area.right() - bounds.left()) + 1);
      for (int i = std::max(0, first); i < last; ++i) {
        const QChar character = text.at(i);
        if (character != kCarriageReturnSymbol && character != kLineFeedSymbol) continue;
        // After an odd run of escape marks it is the symbol itself, not a lone break.
        int marks = 0;
        while (i - marks > 0 && text.at(i - marks - 1) == kEscapeMark) ++marks;
        if (marks % 2 == 1) continue;
        const qreal left = textLine.cursorToX(i);
        const qreal right = textLine.cursorToX(i + 1);
        const QRectF cell(bounds.left() + left, bounds.top() + textLine.y(), right - left,
                          textLine.height());
        const int position = block.position() + i;
        // A selected mark uses the highlight colours, so the selection stays visible across it.
        const bool selected =
            position >= cursor.selectionStart() && position < cursor.selectionEnd();
        DrawLoneBreakMark(painter, cell, character == kCarriageReturnSymbol,
                          colours.color(selected ? QPalette::Highlight : QPalette::Base),
                          selected ? colours.color(QPalette::HighlightedText) : markColour);
      }
    }
  }
}

}  // namespace vornel::converter
