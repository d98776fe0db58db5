#pragma once

#include <QPlainTextEdit>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class QMimeData;

namespace vornel::converter {

// Clipboard data for converter text: text/plain with LF line breaks for other programs,
// and the exact text as application/x-vornel-text for the panes.
QMimeData* ClipboardMimeData(std::string_view text);

// The first local file among the addresses a drop or the clipboard carries, or "".
QString DroppedLocalFile(const QMimeData& mime);

// A multi-line text pane of the converter window. It holds converter text (UTF-8 with
// CR LF line breaks) without losing any character: text() gives back exactly what
// setText() put in, lone CRs and LFs, TABs and BACKSPACEs included. Lines are not
// wrapped and both scroll bars are always shown; Enter inserts a line break. A lone CR
// and a lone LF are drawn as marks of their own, which no font needs to hold.
//
// A line longer than kLongestShownLine units is shown cut into pieces (pane_document.h),
// so that typing, moving and scrolling in a line of megabytes answer at once. The cuts are
// no part of the text: the caret steps over them like over the edge of a wrapped line,
// Backspace and Delete at a cut remove the character beyond it, and text(), copies,
// drags and selection conversion never see them. A small arrow ends a piece.
//
// The clipboard and drags follow the desktop at the edges: text going out is text/plain
// with LF line breaks plus the exact text as application/x-vornel-text; text coming in is
// taken exactly from that type when present, else its LF, CR and CR LF line breaks become
// the pane's. A dropped file is not inserted: the pane reports it with fileDropped.
class TextPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  // Pane units (UTF-16 code units) of the longest line shown uncut.
  static constexpr std::size_t kLongestShownLine = 2000;

  explicit TextPane(QWidget* parent = nullptr);

  std::string text() const;
  // Replaces the whole text; the edit history starts afresh.
  void setText(std::string_view text);

  // Replaces the whole text as one edit that Ctrl+Z undoes.
  void replaceAllUndoable(std::string_view text);
  // The same, given in pane form (ConverterTextToPane), made where it costs the window nothing.
  void replacePaneTextUndoable(std::u16string_view pane);

  // Hands the selected text to convert and, when convert returns true, puts what it leaves
  // in place of the selection, which is first widened so that it splits no character, as
  // one edit that Ctrl+Z undoes. An empty selection is
  // left as it is and convert is not called; convert returning false (a cancelled
  // conversion) leaves the pane exactly as it was.
  void replaceSelection(const std::function<bool(std::string&)>& convert);

 signals:
  // A local file was dropped on the pane (the first one, when there were several).
  void fileDropped(const QString& path);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Handles the keys whose default at a cut of a long line would treat the cut as a
  // character; returns false for every other key.
  bool handleKeyAtCut(const QKeyEvent& event);
};

}  // namespace vornel::converter
