/*
 * Keeps vornelnav's window geometry, zoom and convert-on-load flag in one QSettings store. Each
 * setter writes and syncs at once, and each getter turns a missing or malformed value into its
 * default. restoreWindow reads back what saveWindow wrote, falling through from the saved geometry
 * to the normal size, and then to a reading size fitted to the screen.
 */
#include "browser/window/nav_settings.h"

#include <QScreen>
#include <QWidget>

#include "browser/window/zoom_steps.h"

namespace vornel::browser {

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kSizeKey = QStringLiteral("window/size");
const QString kZoomKey = QStringLiteral("page/zoom");
const QString kConvertOnLoadKey = QStringLiteral("convert/onLoad");

// The first window's size when none was kept: room for a page of text beside the list.
constexpr QSize kReadingSize(1100, 800);

}  // namespace

NavSettings::NavSettings() : settings_(QStringLiteral("vornel"), QStringLiteral("vornelnav")) {}

QByteArray NavSettings::windowGeometry() const {
  return settings_.value(kGeometryKey).toByteArray();
}

QSize NavSettings::windowSize() const {
  const QSize size = settings_.value(kSizeKey).toSize();
  // A stored size that is invalid or has a zero side reads as none, so restoreWindow falls back to
  // the reading size.
  return size.isValid() && !size.isEmpty() ? size : QSize();
}

void NavSettings::setWindowGeometry(const QByteArray& geometry, QSize normalSize) {
  settings_.setValue(kGeometryKey, geometry);
  settings_.setValue(kSizeKey, normalSize);
  settings_.sync();
}

void NavSettings::restoreWindow(QWidget* window, bool firstWindow) const {
  // restoreGeometry fails on empty or unreadable data, so a first window without a kept geometry
  // takes the size path like a later one.
  if (firstWindow && window->restoreGeometry(windowGeometry())) return;
  QSize size = windowSize();
  if (!size.isValid()) {
    size = kReadingSize;
    if (const QScreen* screen = window->screen()) {
      // Example: a 1280x700 free area gives room 1152x630, so 1100x800 becomes 1100x630; a
      // 1920x1040 area leaves 1100x800 as it is.
      const QSize room = screen->availableGeometry().size() * 0.9;
      size = size.boundedTo(room);
    }
  }
  // expandedTo keeps the window no smaller than its layout needs, even when the kept size or the
  // screen room is smaller.
  window->resize(size.expandedTo(window->minimumSizeHint()));
}

void NavSettings::saveWindow(const QWidget* window) {
  // A maximised or full-screen window's size is the screen's, so the size it returns to is kept
  // instead.
  const QSize normalSize = window->isMaximized() || window->isFullScreen()
                               ? window->normalGeometry().size()
                               : window->size();
  setWindowGeometry(window->saveGeometry(), normalSize);
}

double NavSettings::zoomFactor() const {
  bool isNumber = false;
  const double factor = settings_.value(kZoomKey, 1.0).toDouble(&isNumber);
  // A stored value that is not a number gives 1; a number out of range is clamped by ClampedZoom.
  return isNumber ? ClampedZoom(factor) : 1.0;
}

void NavSettings::setZoomFactor(double factor) {
  settings_.setValue(kZoomKey, factor);
  settings_.sync();
}

bool NavSettings::convertOnLoad() const {
  // Only a written true turns it on; anything else in the file leaves it off.
  const QVariant on = settings_.value(kConvertOnLoadKey);
  // A value read back from the settings file may come as text rather than a bool, hence the string
  // comparison.
  return on.typeId() == QMetaType::Bool ? on.toBool() : on.toString() == QLatin1String("true");
}

void NavSettings::setConvertOnLoad(bool on) {
  settings_.setValue(kConvertOnLoadKey, on);
  settings_.sync();
}

}  // namespace vornel::browser
