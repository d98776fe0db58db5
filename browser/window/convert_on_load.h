#pragma once

#include <functional>

#include <QObject>

class QAction;
class QWebEngineView;

namespace vornel::browser {

// Converts each page a window loads, with its frames, as soon as it has loaded, while the
// checkable action is on: a reader can browse a whole site through a dictionary.
//
// A page is converted once: a page that comes back from the history already converted, or a
// load the page reports twice, is not converted again (the page is marked in the isolated
// world, where its own scripts cannot see or set the mark). A load that failed or was
// stopped, and about:blank, are left alone. The Convert runs from the event loop, not from
// inside the engine's signal; while the window's Convert is still loading a dictionary, the
// next one waits until it has finished, and then converts the page shown by then.
//
// Only loads of the page itself are seen: a frame that later loads another document on its
// own (a link followed inside a frame) is not converted, since the engine reports no such
// load and converting the whole page again would convert its other documents twice.
class ConvertOnLoad : public QObject {
  Q_OBJECT

 public:
  // convert runs the window's Convert with the selected dictionary; isLoading tells whether
  // the window's Convert is loading its dictionary.
  ConvertOnLoad(QWebEngineView* view, QAction* toggle, std::function<void()> convert,
                std::function<bool()> isLoading);

 private:
  void pageLoaded(bool ok);
  void convertIfNew();
  void startConvert();

  QWebEngineView* view_;
  QAction* toggle_;
  std::function<void()> convert_;
  std::function<bool()> isLoading_;
  // A page has loaded whose Convert has not started yet.
  bool waiting_ = false;
};

}  // namespace vornel::browser
