#pragma once

#include <functional>

#include <QWebEngineView>

namespace vornel::browser {

// The page control of a browser window. A page that opens a window of its own asks the
// opener for the view to show it in (the window opened for it).
class BrowserView : public QWebEngineView {
  Q_OBJECT

 public:
  using NewWindowRequest = std::function<QWebEngineView*()>;

  explicit BrowserView(QWidget* parent = nullptr);

  // Who answers a page's request for a new window; without one the request is refused.
  void setNewWindowRequest(NewWindowRequest request) { newWindowRequest_ = std::move(request); }

 protected:
  QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

 private:
  NewWindowRequest newWindowRequest_;
};

}  // namespace vornel::browser
