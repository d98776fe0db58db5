/*
 * Passes a page's new-window requests to the set callback, refusing them when none is set.
 */
#include "browser/window/browser_view.h"

namespace vornel::browser {

BrowserView::BrowserView(QWidget* parent) : QWebEngineView(parent) {}

QWebEngineView* BrowserView::createWindow(QWebEnginePage::WebWindowType /*type*/) {
  return newWindowRequest_ ? newWindowRequest_() : nullptr;
}

}  // namespace vornel::browser
