#pragma once

#include <QStatusBar>

class QLabel;

namespace vornel::converter {

// The line below the panes. On its right it shows how the text is kept in a file (its code
// page and line break, ShowTextForm); its message area on the left shows what the last
// command reports (ShowCounts). Each part has an accessible name that a screen reader reads
// together with the part's text.
class ConverterStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit ConverterStatusBar(QWidget* parent = nullptr);

  // The code page and line-break texts, e.g. "Shift_JIS (CP932)" and "CR+LF".
  void ShowTextForm(const QString& codePage, const QString& lineBreak);
  // Puts text in the message area until the next call (an empty text clears it).
  void ShowCounts(const QString& text);

  QString codePageText() const;
  QString lineBreakText() const;
  QString countsText() const;

 private:
  QLabel* counts_ = nullptr;
  QLabel* codePage_ = nullptr;
  QLabel* lineBreak_ = nullptr;
};

}  // namespace vornel::converter
