#pragma once

#include <functional>

#include <QObject>

class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QWebEngineView;

namespace vornel::browser {

class FindBar;

// The keys every browser has, for one window:
//  - Ctrl+L: the address box takes the focus with its text selected, so typing replaces it;
//  - Alt+Left, Alt+Right: the window's 戻る and 進む; F5, Ctrl+R: 更新;
//  - Esc: closes the find bar when it is open, else 中止 (stops loading);
//  - Ctrl+F: the find bar; F3, Shift+F3: next and previous match;
//  - Ctrl+plus (or Ctrl+=), Ctrl+minus, Ctrl+0: zoom in, out, back to 100%. The zoom belongs
//    to the window and stays as its pages change.
// Find and zoom are also commands of menu (with their keys shown): "mnuFind", "mnuZoomIn",
// "mnuZoomOut", "mnuZoomReset". The navigation keys go to the window's own menu actions
// "mnuBack", "mnuForward", "mnuRefresh" and "mnuStop"; the others are actions of the window
// named "keyAddress", "keyFindNext", "keyFindPrevious" and "keyEscape".
class BrowserKeys : public QObject {
  Q_OBJECT

 public:
  using ZoomChanged = std::function<void(double factor)>;

  BrowserKeys(QMainWindow* window, QWebEngineView* view, QComboBox* address, FindBar* findBar,
              QMenu* menu, ZoomChanged zoomChanged);

 private:
  QAction* addWindowAction(const char* name, const QList<QKeySequence>& keys);
  void setZoom(double factor);

  QMainWindow* window_;
  QWebEngineView* view_;
  ZoomChanged zoomChanged_;
};

}  // namespace vornel::browser
