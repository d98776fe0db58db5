/*
 * Shared helpers for the browser-window tests. RunScript sends a script to the page and spins the
 * event loop until the engine's callback answers or kWaitMs passes, and BodiesOf uses it to read
 * the body of every frame in order. NavFixture owns a temporary folder and one Form1 window: its
 * constructor clears the vornelnav settings, writeDictionary puts files in the folder's dic
 * directory, and openWindow builds the window on that directory. load, setHtml and convertWith
 * drive the window and wait for its signals or its status text, and the getters find its controls
 * by object name.
 */
#include "tests/browser/window/nav_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <optional>

#include "browser/engine/convert_command.h"
#include "browser/window/browser_view.h"

namespace vornel::test_support {

namespace {

// The view's length is cast to qsizetype, the count QString::fromUtf16 takes.
QString FromU16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ConvertingStatus() {
  return FromU16(browser::kStatusConverting);
}
QString ConvertedStatus() {
  return FromU16(browser::kStatusConverted);
}
QString FailedStatus() {
  return FromU16(browser::kStatusFailed);
}

QVariant RunScript(QWebEnginePage* page, const QString& script) {
  // Shared with the callback, which may still come after this has given up waiting.
  const auto answer = std::make_shared<std::optional<QVariant>>();
  page->runJavaScript(script, QWebEngineScript::MainWorld,
                      [answer](const QVariant& value) { *answer = value; });
  // On timeout the failure is recorded but the test goes on, with an empty QVariant as the answer.
  if (!QTest::qWaitFor([&] { return answer->has_value(); }, kWaitMs)) {
    ADD_FAILURE() << "the page did not answer a script";
  }
  return answer->value_or(QVariant());
}

QStringList BodiesOf(QWebEnginePage* page) {
  // The localName check keeps a frameset document from being read as having a body, since its
  // document.body is the frameset; a frame whose document throws on access counts as unreachable,
  // and its frames are not visited.
  return RunScript(page, QStringLiteral(R"((function () {
    const bodies = [];
    (function visit(w) {
      let d;
      try { d = w.document; } catch (e) { bodies.push("<unreachable>"); return; }
      const body = d.body && d.body.localName === "body" ? d.body : null;
      if (body) bodies.push(body.innerHTML);
      else if (w.frames.length === 0) bodies.push("<no body>");
      for (let i = 0; i < w.frames.length; i++) visit(w.frames[i]);
    })(window);
    return bodies;
  })())"))
      .toStringList();
}

NavFixture::NavFixture() {
  // Each test starts as a first start would: nothing kept from an earlier window.
  QSettings(QStringLiteral("vornel"), QStringLiteral("vornelnav")).clear();
}

NavFixture::~NavFixture() {
  // A window already destroyed leaves the QPointer null, and deleting null does nothing.
  delete window.data();
}

void NavFixture::writeDictionary(const std::string& name, std::string_view bytes) {
  folder.Write(std::filesystem::path("dic") / name, bytes);
}

browser::Form1* NavFixture::openWindow() {
  // The window reads the same dic folder that writeDictionary writes into.
  window = new browser::Form1(folder.path() / "dic");
  window->show();
  return window;
}

bool NavFixture::load(const QUrl& url) {
  // The spy is connected before the load starts so that a quick loadFinished is not missed; the
  // result is the success flag of the last signal.
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  window->webBrowser()->setUrl(url);
  return loaded.wait(kWaitMs) && loaded.last().value(0).toBool();
}

bool NavFixture::setHtml(const QString& html, const QUrl& baseUrl) {
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  window->webBrowser()->setHtml(html, baseUrl);
  return loaded.wait(kWaitMs) && loaded.last().value(0).toBool();
}

QString NavFixture::convertWith(const QString& dictionary, int waitMs) {
  const QList<QListWidgetItem*> items = file1()->findItems(dictionary, Qt::MatchExactly);
  if (items.isEmpty()) {
    ADD_FAILURE() << "no dictionary " << dictionary.toStdString() << " in the list";
    return {};
  }
  file1()->setCurrentItem(items.first());
  menuAction("mnuReplace")->trigger();
  // The wait ends on a status that starts with the converted text, which may carry more after it,
  // or that equals the failed text; the status is returned even after a timeout.
  if (!QTest::qWaitFor(
          [&] { return status().startsWith(ConvertedStatus()) || status() == FailedStatus(); },
          waitMs)) {
    ADD_FAILURE() << "Convert did not end; the status is " << status().toStdString();
  }
  return status();
}

QString NavFixture::status() const {
  return lbStatus()->text();
}

QListWidget* NavFixture::file1() const {
  return window->findChild<QListWidget*>(QStringLiteral("File1"));
}

QComboBox* NavFixture::combo1() const {
  return window->findChild<QComboBox*>(QStringLiteral("Combo1"));
}

QLabel* NavFixture::lbStatus() const {
  return window->findChild<QLabel*>(QStringLiteral("lbStatus"));
}

QAction* NavFixture::menuAction(const char* name) const {
  return window->findChild<QAction*>(QLatin1String(name));
}

QWebEnginePage* NavFixture::page() const {
  return window->webBrowser()->page();
}

}  // namespace vornel::test_support
