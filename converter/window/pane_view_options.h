#pragma once

#include <QObject>
#include <vector>

class QPlainTextEdit;

namespace vornel::converter {

// Word wrap and zoom of the converter's panes, one setting for all of them.
//
// Wrapping breaks lines at the pane's edge, between words or, for Japanese, between any two
// characters. Zoom is a number of points added to the panes' font size (0: the window's
// font), from kSmallest to kLargest; Ctrl with the mouse wheel over a pane zooms too.
class PaneViewOptions : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSmallest = -6;
  static constexpr int kLargest = 40;

  explicit PaneViewOptions(QObject* parent = nullptr);

  // A pane the options apply to (each is kept for as long as it lives).
  void AddPane(QPlainTextEdit& pane);

  bool wrapped() const { return wrapped_; }
  void setWrapped(bool wrapped);

  int zoom() const { return zoom_; }
  void setZoom(int points);
  void ZoomIn() { setZoom(zoom_ + 1); }
  void ZoomOut() { setZoom(zoom_ - 1); }
  void ResetZoom() { setZoom(0); }

 signals:
  void zoomChanged(int points);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(QPlainTextEdit& pane) const;

  std::vector<QPlainTextEdit*> panes_;
  bool wrapped_ = false;
  int zoom_ = 0;
};

}  // namespace vornel::converter
