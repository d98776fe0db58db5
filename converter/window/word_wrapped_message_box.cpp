#include "converter/window/word_wrapped_message_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

#include "converter/window/message_wrapping.h"

namespace vornel::converter {
namespace {

QString JoinedForWrapping(const QString& message) {
  return QString::fromStdU16String(JoinWordsForWrapping(message.toStdU16String()));
}

}  // namespace

WordWrappedMessageBox::WordWrappedMessageBox(Icon icon, const QString& title,
                                             const QString& message, StandardButtons buttons,
                                             QWidget* parent)
    : QMessageBox(icon, title, JoinedForWrapping(message), buttons, parent), message_(message) {
  setAccessibleName(title);
  setAccessibleDescription(message);
  // The label that shows the text is what a screen reader reads out.
  if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setAccessibleName(message);
  }
}

void WordWrappedMessageBox::keyPressEvent(QKeyEvent* event) {
  QMessageBox::keyPressEvent(event);
  if (event == QKeySequence::Copy) {
    // The box copies its title, text and buttons; the joiners are no part of the text.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(clipboard->text().remove(QChar(kWordJoiner)));
  }
}

}  // namespace vornel::converter
