#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace vornel::converter {

// How a text pane's document holds pane text (see pane_text.h) with its long lines cut.
//
// Qt lays out a whole block again on every key, cursor move and repaint, so a line of a
// few megabytes would take seconds per event. The document holds each long line as several
// blocks instead: every block after the first of a line is marked as continuing it, and the
// break before such a block (a soft break) is shown as a line end but is no part of the
// text. The mark is a block format property, so undo and redo bring it back with the block.

// Whether the break before block is a soft one (the block continues the previous line).
bool ContinuesLine(const QTextBlock& block);

// A document's pane text without its soft breaks, and where those breaks were.
struct PaneForm {
  std::u16string text;
  // Document positions of the soft break characters, ascending.
  std::vector<int> softBreaks;

  // The pane position of a document position.
  std::size_t ToPane(int documentPosition) const;
  // The document position of a pane position; where soft breaks lie at that pane position,
  // the position before them, or after them with afterSoftBreaks.
  // Example: with "ab|cd" (a soft break after b, document "ab\u2029cd"), ToDocument(2, false)
  // is 2 and ToDocument(2, true) is 3.
  int ToDocument(std::size_t panePosition, bool afterSoftBreaks) const;
};
PaneForm ReadPaneForm(const QTextDocument& document);

// Puts pane text in place of the cursor's selection as one edit, its lines cut into blocks
// of at most longest units (SoftBreakPositions). Every line break of pane is a real one,
// also where it lands inside a continued line. Leaves the cursor after the inserted text.
void InsertPaneText(QTextCursor& cursor, std::u16string_view pane, std::size_t longest);

}  // namespace vornel::converter
