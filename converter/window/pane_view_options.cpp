/*
 * Keeps one wrap setting and one zoom offset for all registered panes, and applies both to every
 * pane again whenever either changes. AddPane records the pane, watches its viewport for
 * Ctrl+wheel, forgets it when it is destroyed and applies the current settings at once. Apply
 * starts from the parent widget's font, so zoom steps do not pile up on the pane's own font.
 */
#include "converter/window/pane_view_options.h"

#include <QPlainTextEdit>
#include <QTextOption>
#include <QWheelEvent>
#include <algorithm>

namespace vornel::converter {

PaneViewOptions::PaneViewOptions(QObject* parent) : QObject(parent) {}

void PaneViewOptions::AddPane(QPlainTextEdit& pane) {
  panes_.push_back(&pane);
  pane.viewport()->installEventFilter(this);
  // Removing the pointer on destruction keeps setWrapped and setZoom from reaching a deleted pane.
  connect(&pane, &QObject::destroyed, this, [this, gone = &pane] {
    panes_.erase(std::remove(panes_.begin(), panes_.end(), gone), panes_.end());
  });
  Apply(pane);
}

void PaneViewOptions::setWrapped(bool wrapped) {
  wrapped_ = wrapped;
  for (QPlainTextEdit* pane : panes_) Apply(*pane);
}

void PaneViewOptions::setZoom(int points) {
  const int clamped = std::clamp(points, kSmallest, kLargest);
  // A value unchanged after clamping neither applies nor emits; e.g. ZoomIn at 40 asks for 41,
  // which clamps back to 40 and returns here.
  if (clamped == zoom_) return;
  zoom_ = clamped;
  for (QPlainTextEdit* pane : panes_) Apply(*pane);
  emit zoomChanged(zoom_);
}

void PaneViewOptions::Apply(QPlainTextEdit& pane) const {
  pane.setLineWrapMode(wrapped_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  pane.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The pane's own size on top of what the window gives it: a pane with a font of its own
  // no longer follows the window's.
  QFont font = pane.parentWidget() != nullptr ? pane.parentWidget()->font() : pane.font();
  // A font sized in pixels reports a point size of -1, so the zoom is added to its pixel size
  // instead, never going below 1.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(std::max(1.0, font.pointSizeF() + zoom_));
  } else {
    font.setPixelSize(std::max(1, font.pixelSize() + zoom_));
  }
  pane.setFont(font);
}

bool PaneViewOptions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      if (delta > 0) ZoomIn();
      if (delta < 0) ZoomOut();
      // Ctrl+wheel is consumed even when it zooms neither way (a vertical delta of 0), so the
      // viewport does not scroll.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vornel::converter
