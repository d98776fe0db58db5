#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <string_view>

namespace vornel::converter {

// A multi-line text pane of the converter window. It holds converter text (UTF-8 with
// CR LF line breaks) without losing any character: text() gives back exactly what
// setText() put in, lone CRs and LFs, TABs and BACKSPACEs included. Lines are not
// wrapped and both scroll bars are always shown; Enter inserts a line break.
class TextPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TextPane(QWidget* parent = nullptr);

  std::string text() const;
  // Replaces the whole text; the edit history starts afresh.
  void setText(std::string_view text);

  // Hands the selected text to convert and, when convert returns true, puts what it leaves
  // in place of the selection, which is first widened so that it splits no character. The
  // change is not recorded for undo (the edit history starts afresh). An empty selection is
  // left as it is and convert is not called; convert returning false (a cancelled
  // conversion) leaves the pane exactly as it was.
  void replaceSelection(const std::function<bool(std::string&)>& convert);

 protected:
  // Clipboard text is converter text: copying and pasting keep line breaks and every
  // other character as they are.
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vornel::converter
