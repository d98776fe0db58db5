#include "browser/window/convert_on_load.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace vornel::browser {

namespace {

// True the first time it runs in a document, false afterwards. The mark lives in the
// isolated world's global object, which belongs to the document: a new document starts
// without it.
const QString kMarkAsConverted = QStringLiteral(
    "(function () {"
    "  if (globalThis.vornelConvertedOnLoad) return false;"
    "  globalThis.vornelConvertedOnLoad = true;"
    "  return true;"
    "})()");

// How often a waiting Convert looks again whether the window's Convert has finished loading.
constexpr int kRetryMs = 50;

}  // namespace

ConvertOnLoad::ConvertOnLoad(QWebEngineView* view, QAction* toggle, std::function<void()> convert,
                             std::function<bool()> isLoading)
    : QObject(view),
      view_(view),
      toggle_(toggle),
      convert_(std::move(convert)),
      isLoading_(std::move(isLoading)) {
  connect(view_, &QWebEngineView::loadFinished, this, &ConvertOnLoad::pageLoaded);
}

void ConvertOnLoad::pageLoaded(bool ok) {
  // The empty page a first window starts on has nothing to convert.
  if (!ok || !toggle_->isChecked() || waiting_ ||
      view_->url() == QUrl(QStringLiteral("about:blank"))) {
    return;
  }
  waiting_ = true;
  QTimer::singleShot(0, this, &ConvertOnLoad::convertIfNew);
}

void ConvertOnLoad::convertIfNew() {
  if (isLoading_()) {
    QTimer::singleShot(kRetryMs, this, &ConvertOnLoad::convertIfNew);
    return;
  }
  QPointer<ConvertOnLoad> self = this;
  view_->page()->runJavaScript(kMarkAsConverted, QWebEngineScript::ApplicationWorld,
                               [self](const QVariant& isNew) {
                                 if (self.isNull()) return;
                                 if (isNew.toBool()) {
                                   // Not from inside the engine's answer: Convert runs
                                   // pending events while it loads.
                                   QTimer::singleShot(0, self, &ConvertOnLoad::startConvert);
                                 } else {
                                   self->waiting_ = false;
                                 }
                               });
}

void ConvertOnLoad::startConvert() {
  if (isLoading_()) {
    QTimer::singleShot(kRetryMs, this, &ConvertOnLoad::startConvert);
    return;
  }
  waiting_ = false;
  if (toggle_->isChecked()) convert_();
}

}  // namespace vornel::browser
