#include "converter/window/text_pane.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "converter/window/pane_text.h"

namespace vornel::converter {
namespace {

QString ToPane(std::string_view text) {
  return QString::fromStdU16String(ConverterTextToPane(text));
}

std::string FromPane(const QString& pane) {
  return PaneToConverterText(pane.toStdU16String());
}

}  // namespace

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
  auto* mime = new QMimeData;
  const QString selected = textCursor().selectedText();
  mime->setText(QString::fromStdString(FromPane(selected)));
  return mime;
}

void TextPane::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  insertPlainText(ToPane(source->text().toStdString()));
  ensureCursorVisible();
}

void TextPane::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
    insertPlainText(QStringLiteral("\t"));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace vornel::converter
