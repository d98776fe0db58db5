#pragma once

#include <QByteArray>
#include <QSettings>
#include <QSize>

class QWidget;

namespace vornel::browser {

// What vornelnav keeps between starts, in QSettings (organization "vornel", application
// "vornelnav"; on Linux ~/.config/vornel/vornelnav.conf): the last closed window's geometry,
// the zoom last chosen and whether pages convert as they load. Values that are missing or
// unreadable give the defaults (no geometry, zoom 1, no converting on load); each change is
// written at once.
class NavSettings {
 public:
  NavSettings();

  // QWidget::saveGeometry of the window closed last; empty when none was kept.
  QByteArray windowGeometry() const;
  // The normal (not maximised) size of that window; invalid when none was kept.
  QSize windowSize() const;
  void setWindowGeometry(const QByteArray& geometry, QSize normalSize);

  // Gives window the geometry kept: the whole of it for the first window of the process,
  // only the size for a later one (which the desktop places). Without a kept geometry the
  // window gets a comfortable reading size, within 90% of the screen's free area.
  void restoreWindow(QWidget* window, bool firstWindow) const;
  void saveWindow(const QWidget* window);

  // Between kMinimumZoom and kMaximumZoom.
  double zoomFactor() const;
  void setZoomFactor(double factor);

  bool convertOnLoad() const;
  void setConvertOnLoad(bool on);

 private:
  QSettings settings_;
};

}  // namespace vornel::browser
