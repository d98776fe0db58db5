#pragma once

#include <QWidget>
#include <vector>

#include "converter/window/changes_display.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;

namespace vornel::converter {

class SpanHighlighter;

// A window beside the converter that shows what the last conversion changed: its source on
// the left and its result on the right, side by side, every change highlighted on both sides
// (what was replaced, and what stands there now). The two sides scroll together: the text at
// the top of one is kept at the top of the other, change by change. Both are read-only.
class ChangesView : public QWidget {
  Q_OBJECT

 public:
  explicit ChangesView(QWidget* parent = nullptr);
  ~ChangesView() override;

  // Shows a conversion; summary is the line above the texts (the replacement counts).
  void Show(ChangesDisplay display, const QString& summary);
  // Empties both sides, with a line saying why.
  void Clear(const QString& reason);

  void setWrapped(bool wrapped);
  void setZoom(int points);

  QPlainTextEdit& sourceSide() const { return *source_; }
  QPlainTextEdit& resultSide() const { return *result_; }
  QSplitter& splitter() const { return *splitter_; }
  const ChangesDisplay& display() const { return display_; }

 signals:
  // The window was closed by its close box.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Brings the other side to the text that stands at the top of `from`.
  void Follow(QPlainTextEdit& from, QPlainTextEdit& to, const std::vector<DisplaySpan>& fromSpans,
              const std::vector<DisplaySpan>& toSpans);

  QLabel* summary_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QPlainTextEdit* source_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
  SpanHighlighter* sourceHighlighter_ = nullptr;
  SpanHighlighter* resultHighlighter_ = nullptr;
  ChangesDisplay display_;
  bool following_ = false;
};

}  // namespace vornel::converter
