#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vornel::converter {

// Find in the converter's panes: a small find window (not modal) and Find next / previous.
// The pane searched is the one that had the focus last (the source pane at first). A search
// that reaches the end goes on from the other end; a text found nowhere is said in the find
// window and leaves the pane's selection as it was. A match is selected and scrolled to.
// Text is matched as the pane holds it, so a match does not run across the place where a
// line of thousands of characters is shown cut.
class PaneFind : public QObject {
  Q_OBJECT

 public:
  PaneFind(QWidget& window, QPlainTextEdit& source, QPlainTextEdit& result);
  ~PaneFind() override;

  // Ctrl+F: shows the find window, its text taken from the pane's selection when that is
  // one short line.
  void Open();
  // F3 and Shift+F3: find the find window's text again (opens the window when it is empty).
  // True when found.
  bool FindNext();
  bool FindPrevious();

  QPlainTextEdit& target() const { return *target_; }
  // For tests and for the find window.
  void setText(const QString& text);
  QString text() const;
  QString status() const;
  QDialog* findWindow() const { return dialog_; }

 private:
  void BuildWindow();
  bool Find(bool backward);

  QWidget& window_;
  QPlainTextEdit& source_;
  QPlainTextEdit& result_;
  QPlainTextEdit* target_;
  QDialog* dialog_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace vornel::converter
