/*
 * Shows a conversion's two pane texts side by side in read-only editors and colours the changes
 * through one SpanHighlighter per side. Show stores the display in the view and points both
 * highlighters at its span vectors, so those vectors must stay in place while they are set. Follow
 * takes the block at the top of the scrolled side, maps its position across with MapAcross, and
 * scrolls the other side to it. following_ keeps the other side's scroll signal from echoing back,
 * and it also ignores the scrolling that setPlainText causes.
 */
#include "converter/window/changes_view.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

namespace vornel::converter {

// Colours the spans of one side, block by block as the view lays them out, so that a text
// with many changes costs nothing until it is seen.
class SpanHighlighter : public QSyntaxHighlighter {
 public:
  SpanHighlighter(QTextDocument* document, const QColor& colour) : QSyntaxHighlighter(document) {
    format_.setBackground(colour);
  }

  void setSpans(const std::vector<DisplaySpan>* spans) { spans_ = spans; }

 protected:
  // With no spans set, nothing is coloured, which Show relies on while it swaps the display.
  void highlightBlock(const QString& text) override {
    if (spans_ == nullptr) return;
    // The block's document position is compared with span offsets, so spans count the same UTF-16
    // units as the text passed to setPlainText.
    const auto blockStart = static_cast<std::size_t>(currentBlock().position());
    const std::size_t blockEnd = blockStart + static_cast<std::size_t>(text.size());
    // Searching on end finds the first span that ends after the block start. For a block at 10
    // with spans {2,4}, {8,12} and {15,20}, colouring starts at {8,12} and covers 10 to 12.
    auto span = std::upper_bound(
        spans_->begin(), spans_->end(), blockStart,
        [](std::size_t at, const DisplaySpan& candidate) { return at < candidate.end; });
    // Each span is clipped to the block's text, which excludes the line break, so zero-width spans
    // and line breaks are never coloured.
    for (; span != spans_->end() && span->begin < blockEnd; ++span) {
      const std::size_t from = std::max(span->begin, blockStart);
      const std::size_t to = std::min(span->end, blockEnd);
      if (from < to) {
        setFormat(static_cast<int>(from - blockStart), static_cast<int>(to - from), format_);
      }
    }
  }

 private:
  QTextCharFormat format_;
  const std::vector<DisplaySpan>* spans_ = nullptr;
};

namespace {

// Each side starts read-only and unwrapped; setWrapped later switches both sides together.
QPlainTextEdit* MakeSide(QWidget* parent, const char* name, const QString& accessibleName) {
  auto* side = new QPlainTextEdit(parent);
  side->setObjectName(QString::fromLatin1(name));
  side->setReadOnly(true);
  side->setLineWrapMode(QPlainTextEdit::NoWrap);
  side->setAccessibleName(accessibleName);
  return side;
}

}  // namespace

ChangesView::ChangesView(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ChangesView"));
  setWindowTitle(QStringLiteral("変換による変更 - Vornelpad"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("ChangesSummary"));
  summary_->setTextFormat(Qt::PlainText);
  summary_->setWordWrap(true);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("ChangesSplitter"));
  source_ =
      MakeSide(splitter_, "ChangesSource", QStringLiteral("変換前の文 (置きかえられた箇所に色)"));
  result_ = MakeSide(splitter_, "ChangesResult", QStringLiteral("変換後の文 (置きかえた箇所に色)"));
  // Each highlighter is given its side's document as parent, so it lives as long as that document.
  sourceHighlighter_ = new SpanHighlighter(source_->document(), QColor(255, 205, 205));
  resultHighlighter_ = new SpanHighlighter(result_->document(), QColor(190, 240, 190));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(splitter_, 1);
  resize(760, 480);

  // A scroll on either side moves the other; following_ stops that second move from driving the
  // first side back.
  connect(source_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { Follow(*source_, *result_, display_.sourceSpans, display_.resultSpans); });
  connect(result_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { Follow(*result_, *source_, display_.resultSpans, display_.sourceSpans); });
}

ChangesView::~ChangesView() = default;

void ChangesView::Show(ChangesDisplay display, const QString& summary) {
  // The highlighters are detached before display_ is replaced, so they never read span vectors
  // while they are being moved; setPlainText then highlights with the new spans.
  sourceHighlighter_->setSpans(nullptr);
  resultHighlighter_->setSpans(nullptr);
  display_ = std::move(display);
  summary_->setText(summary);
  sourceHighlighter_->setSpans(&display_.sourceSpans);
  resultHighlighter_->setSpans(&display_.resultSpans);
  // following_ stays set while both texts are replaced, so scrolling from setPlainText does not
  // call Follow against a side not yet filled.
  following_ = true;
  source_->setPlainText(QString::fromStdU16String(display_.source));
  result_->setPlainText(QString::fromStdU16String(display_.result));
  following_ = false;
}

void ChangesView::Clear(const QString& reason) {
  // An empty display empties both texts and both span lists; the reason takes the summary's place.
  Show({}, reason);
}

void ChangesView::setWrapped(bool wrapped) {
  for (QPlainTextEdit* side : {source_, result_}) {
    side->setLineWrapMode(wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }
}

void ChangesView::setZoom(int points) {
  for (QPlainTextEdit* side : {source_, result_}) {
    // The zoom is an offset from the view's own font, not from the side's current one: setZoom(2)
    // twice gives the same size, never under 1 point.
    QFont font = this->font();
    font.setPointSize(std::max(1, font.pointSize() + points));
    side->setFont(font);
  }
}

void ChangesView::closeEvent(QCloseEvent* event) {
  // closed is emitted after the base handling; the presenter answers by unchecking its action.
  QWidget::closeEvent(event);
  emit closed();
}

void ChangesView::Follow(QPlainTextEdit& from, QPlainTextEdit& to,
                         const std::vector<DisplaySpan>& fromSpans,
                         const std::vector<DisplaySpan>& toSpans) {
  if (following_) return;
  following_ = true;
  // The top is taken as the start of the block under the viewport's top-left corner, so the sides
  // are matched block by block, not by pixel.
  const int top = from.cursorForPosition(QPoint(0, 0)).block().position();
  const std::size_t there = MapAcross(fromSpans, toSpans, static_cast<std::size_t>(top));
  // The scroll bar of a plain text edit counts lines, so the target block's first line number is
  // the value to set; an invalid block leaves the side where it is.
  const QTextBlock block = to.document()->findBlock(static_cast<int>(there));
  if (block.isValid()) to.verticalScrollBar()->setValue(block.firstLineNumber());
  following_ = false;
}

}  // namespace vornel::converter
