#include "converter/window/word_wrapped_message_box.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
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

// The box as a screen reader sees it: an alert whose value is the plain message (Qt's own
// interface reads the shown text, joiners and all).
class AccessibleMessageBox : public QAccessibleWidget {
 public:
  explicit AccessibleMessageBox(WordWrappedMessageBox* box)
      : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text kind) const override {
    const auto* box = static_cast<const WordWrappedMessageBox*>(widget());
    switch (kind) {
      case QAccessible::Name:
        return box->windowTitle();
      case QAccessible::Value:
      case QAccessible::Description:
        return box->message();
      default:
        return QAccessibleWidget::text(kind);
    }
  }
};

QAccessibleInterface* AccessibleMessageBoxFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(WordWrappedMessageBox::staticMetaObject.className()) &&
      object != nullptr && object->isWidgetType()) {
    return new AccessibleMessageBox(static_cast<WordWrappedMessageBox*>(object));
  }
  return nullptr;
}

}  // namespace

WordWrappedMessageBox::WordWrappedMessageBox(Icon icon, const QString& title,
                                             const QString& message, StandardButtons buttons,
                                             QWidget* parent)
    : QMessageBox(icon, title, JoinedForWrapping(message), buttons, parent), message_(message) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(AccessibleMessageBoxFactory);
    return true;
  }();
  (void)factoryInstalled;
  // The label that shows the text is what a screen reader reads out.
  if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setAccessibleName(message);
  }
}

void WordWrappedMessageBox::keyPressEvent(QKeyEvent* event) {
  if (event != QKeySequence::Copy) {
    QMessageBox::keyPressEvent(event);
    return;
  }
  // The selected part of the text, else the title, the text and the buttons, as a box on
  // other desktops copies itself; never the joiners, which are no part of the text.
  const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  QString copied = label != nullptr ? label->selectedText() : QString();
  if (copied.isEmpty()) {
    QStringList buttonTexts;
    for (const QAbstractButton* button : buttons()) {
      buttonTexts << button->text().remove(QLatin1Char('&'));
    }
    copied = windowTitle() + QLatin1Char('\n') + message_ + QLatin1Char('\n') +
             buttonTexts.join(QStringLiteral("   ")) + QLatin1Char('\n');
  }
  QGuiApplication::clipboard()->setText(copied.remove(QChar(kWordJoiner)));
  event->accept();
}

}  // namespace vornel::converter
