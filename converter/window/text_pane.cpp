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
#include "converter/window/pane_text.h"

namespace vornel::converter {
namespace {

constexpr QChar kCarriageReturnSymbol(0x240D);
constexpr QChar kLineFeedSymbol(0x240A);
constexpr QChar kEscapeMark(0xFDEF);

QString ToPane(std::string_view text) {
  return QString::fromStdU16String(ConverterTextToPane(text));
}

std::string FromPane(const QString& pane) {
  return PaneToConverterText(pane.toStdU16String());
}

// Draws the mark of a lone CR or LF over the character's cell: its two letters, small,
// in a frame, so that it shows the same whatever fonts are installed.
void DrawLoneBreakMark(QPainter& painter, const QRectF& cell, bool carriageReturn,
                       const QColor& background, const QColor& foreground) {
  painter.fillRect(cell, background);
  const QRectF frame = cell.adjusted(0.5, 1.5, -0.5, -1.5);
  painter.setPen(QPen(foreground, 1));
  painter.drawRoundedRect(frame, 2, 2);
  QFont small = painter.font();
  small.setPixelSize(std::max(6, static_cast<int>(frame.height() * 0.42)));
  small.setBold(true);
  painter.setFont(small);
  painter.drawText(frame, Qt::AlignCenter,
                   carriageReturn ? QStringLiteral("CR") : QStringLiteral("LF"));
}

}  // namespace

QMimeData* ClipboardMimeData(std::string_view text) {
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(PaneTextToPlainText(text)));
  mime->setData(QString::fromLatin1(kExactTextMimeType),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return mime;
}

QString DroppedLocalFile(const QMimeData& mime) {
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
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(colours);
}

std::string TextPane::text() const {
  return FromPane(document()->toRawText());
}

void TextPane::setText(std::string_view text) {
  setPlainText(ToPane(text));
}

void TextPane::replaceAllUndoable(std::string_view text) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(ToPane(text));
  cursor.endEditBlock();
  cursor.movePosition(QTextCursor::Start);
  setTextCursor(cursor);
}

void TextPane::replaceSelection(const std::function<bool(std::string&)>& convert) {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  const std::u16string pane = document()->toRawText().toStdU16String();
  const PaneRange range = WidenToWholeUnits(pane, static_cast<std::size_t>(cursor.selectionStart()),
                                            static_cast<std::size_t>(cursor.selectionEnd()));
  std::string piece =
      PaneToConverterText(std::u16string_view(pane).substr(range.start, range.end - range.start));
  if (!convert(piece)) return;

  document()->setUndoRedoEnabled(false);
  cursor.setPosition(static_cast<int>(range.start));
  cursor.setPosition(static_cast<int>(range.end), QTextCursor::KeepAnchor);
  cursor.insertText(ToPane(piece));
  setTextCursor(cursor);
  document()->setUndoRedoEnabled(true);
}

QMimeData* TextPane::createMimeDataFromSelection() const {
  return ClipboardMimeData(FromPane(textCursor().selectedText()));
}

bool TextPane::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && (source->hasFormat(QString::fromLatin1(kExactTextMimeType)) ||
                               source->hasText() || !DroppedLocalFile(*source).isEmpty());
}

void TextPane::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr) return;
  const QString exactType = QString::fromLatin1(kExactTextMimeType);
  std::string text;
  if (source->hasFormat(exactType)) {
    text = source->data(exactType).toStdString();
  } else if (source->hasText()) {
    text = ForeignTextToPaneText(source->text().toStdString());
  } else {
    return;
  }
  insertPlainText(ToPane(text));
  ensureCursorVisible();
}

void TextPane::dropEvent(QDropEvent* event) {
  const QString file = DroppedLocalFile(*event->mimeData());
  if (!file.isEmpty() && !event->mimeData()->hasFormat(QString::fromLatin1(kExactTextMimeType))) {
    event->acceptProposedAction();
    emit fileDropped(file);
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

void TextPane::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
    insertPlainText(QStringLiteral("\t"));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TextPane::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  const QRect area = event->rect();
  const QTextCursor cursor = textCursor();
  const QPalette colours = palette();
  const QColor markColour = colours.color(QPalette::Link);
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
    if (bounds.top() > area.bottom()) break;
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || !block.isVisible()) continue;
    const QString text = block.text();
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
