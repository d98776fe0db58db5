#pragma once

#include <QMessageBox>
#include <QString>

namespace vornel::converter {

// A message box whose text wraps only between words (JoinWordsForWrapping), while what
// leaves the box stays the plain text: the accessibility tree reads it without the word
// joiners, and Ctrl+C copies it without them.
class WordWrappedMessageBox : public QMessageBox {
  Q_OBJECT

 public:
  WordWrappedMessageBox(Icon icon, const QString& title, const QString& message,
                        StandardButtons buttons, QWidget* parent);

  // The text as given, without the joiners.
  const QString& message() const { return message_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString message_;
};

}  // namespace vornel::converter
