// The keys every browser has: address, history, reload, stop, find in page and zoom.
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include "browser/window/browser_view.h"
#include "browser/window/find_bar.h"
#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

// Writes a one-pair dictionary and serves three pages, then opens the browser window and waits
// until it is active, since key clicks only reach a focused widget in the active window.
class BrowserKeysTest : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override {
    writeDictionary("c.dic", "cat dog\r\n");
    server.serve("/one.html", "<body>one</body>");
    server.serve("/two.html", "<body>two</body>");
    server.serve("/cats.html", "<body><p>cat</p><p>a cat</p><p>cat again</p></body>");
    openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
  }

  // A key pressed where the focus is, as a user presses it.
  void press(QKeyCombination key) {
    // With no focused widget the key goes to the window itself, so shortcuts still fire.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
  }
  void focusPage() {
    // The web view's focus can land on its focus proxy (the widget that draws the page), so either
    // one having focus counts as the page being focused.
    window->webBrowser()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return window->webBrowser()->hasFocus() || window->webBrowser()->focusProxy()->hasFocus();
        },
        kWaitMs));
  }
  // The find bar is looked up by object name each time, so the tests see it whether it is shown or
  // hidden.
  browser::FindBar* findBar() const { return window->findChild<browser::FindBar*>("FindBar"); }

  // Serves the pages on the loopback interface for the whole test.
  LoopbackServer server;
};

TEST_F(BrowserKeysTest, CtrlLSelectsTheAddressSoTypingReplacesIt) {
  ASSERT_TRUE(load(server.url("/one.html")));
  focusPage();
  // Ctrl+L must select the whole address, so the typed "two" replaces it instead of being added to
  // it.
  press(Qt::CTRL | Qt::Key_L);
  EXPECT_TRUE(combo1()->lineEdit()->hasFocus());
  EXPECT_EQ(combo1()->lineEdit()->selectedText(), server.url("/one.html").toString());
  QTest::keyClicks(combo1()->lineEdit(), "two");
  EXPECT_EQ(combo1()->currentText(), "two");
}

TEST_F(BrowserKeysTest, AltArrowsGoThroughTheHistoryAndF5AndCtrlRReload) {
  ASSERT_TRUE(load(server.url("/one.html")));
  ASSERT_TRUE(load(server.url("/two.html")));
  focusPage();
  // One spy for all steps, cleared before each key, so each wait sees only the load that key
  // started.
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  const struct {
    QKeyCombination key;
    const char* page;
  } steps[] = {
      {Qt::ALT | Qt::Key_Left, "/one.html"},
      {Qt::ALT | Qt::Key_Right, "/two.html"},
      {QKeyCombination(Qt::Key_F5), "/two.html"},
      {Qt::CTRL | Qt::Key_R, "/two.html"},
  };
  for (const auto& step : steps) {
    loaded.clear();
    press(step.key);
    ASSERT_TRUE(loaded.wait(kWaitMs)) << QKeySequence(step.key).toString().toStdString();
    EXPECT_EQ(window->webBrowser()->url(), server.url(step.page));
  }
}

TEST_F(BrowserKeysTest, CtrlFFindsAsOneTypesF3GoesOnAndEscapeClosesTheBar) {
  ASSERT_TRUE(load(server.url("/cats.html")));
  focusPage();
  press(Qt::CTRL | Qt::Key_F);
  ASSERT_TRUE(findBar()->isVisible());
  auto* text = findBar()->findChild<QLineEdit*>("FindText");
  EXPECT_TRUE(text->hasFocus());
  // cats.html holds three "cat", and the bar's result text reads "current / total".
  QTest::keyClicks(text, "cat");
  const auto shows = [&](const QString& result) {
    return QTest::qWaitFor([&] { return findBar()->resultText() == result; }, kWaitMs);
  };
  EXPECT_TRUE(shows("1 / 3")) << findBar()->resultText().toStdString();
  press(QKeyCombination(Qt::Key_F3));
  EXPECT_TRUE(shows("2 / 3")) << findBar()->resultText().toStdString();
  // Return in the find text goes to the next match as F3 does; Shift+F3 then goes back one.
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_TRUE(shows("3 / 3")) << findBar()->resultText().toStdString();
  press(Qt::SHIFT | Qt::Key_F3);
  EXPECT_TRUE(shows("2 / 3")) << findBar()->resultText().toStdString();
  // The text becomes "catz", which the page does not contain, so the bar shows its not-found text.
  QTest::keyClicks(text, "z");
  EXPECT_TRUE(shows("見つかりません")) << findBar()->resultText().toStdString();

  // Escape closes the bar, and only the bar: nothing was loading.
  press(QKeyCombination(Qt::Key_Escape));
  EXPECT_FALSE(findBar()->isVisible());
  EXPECT_EQ(window->webBrowser()->url(), server.url("/cats.html"));
  // F3 with the bar closed opens it again on the same text.
  press(QKeyCombination(Qt::Key_F3));
  EXPECT_TRUE(findBar()->isVisible());
  // F3 reopens the bar with the text kept exactly as it was, "catz".
  EXPECT_EQ(text->text(), "catz");
}

TEST_F(BrowserKeysTest, EscapeStopsALoadOnceTheFindBarIsClosed) {
  server.serve("/slow.html", "<body><p>shown</p><img src=\"/never.png\"></body>");
  // The image request is held open, so the page shows its text but never finishes loading.
  server.hold("/never.png");
  window->webBrowser()->setUrl(server.url("/slow.html"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return BodiesOf(page()).join("").contains("shown"); }, kWaitMs));
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  press(Qt::CTRL | Qt::Key_F);
  // The first Escape only closes the find bar; the load goes on and no loadFinished is emitted.
  press(QKeyCombination(Qt::Key_Escape));
  EXPECT_FALSE(findBar()->isVisible());
  EXPECT_EQ(loaded.count(), 0);
  press(QKeyCombination(Qt::Key_Escape));
  // Stopping can emit loadFinished before the wait starts, so a count already above zero also
  // passes.
  EXPECT_TRUE(loaded.count() > 0 || loaded.wait(kWaitMs));
  // The status shows the stopped-load text with its leading space.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == " 読み込みを中止しました"; }, kWaitMs))
      << status().toStdString();
}

TEST_F(BrowserKeysTest, ZoomKeysStepTheWindowsZoomWhichStaysAsPagesChange) {
  ASSERT_TRUE(load(server.url("/one.html")));
  focusPage();
  const struct {
    QKeyCombination key;
    double zoom;
  } steps[] = {
      {Qt::CTRL | Qt::Key_Plus, 1.1},  {Qt::CTRL | Qt::Key_Equal, 1.25},
      {Qt::CTRL | Qt::Key_Minus, 1.1}, {Qt::CTRL | Qt::Key_Minus, 1.0},
      {Qt::CTRL | Qt::Key_Minus, 0.9}, {Qt::CTRL | Qt::Key_0, 1.0},
      {Qt::CTRL | Qt::Key_Plus, 1.1},
  };
  for (const auto& step : steps) {
    press(step.key);
    EXPECT_DOUBLE_EQ(window->webBrowser()->zoomFactor(), step.zoom)
        << QKeySequence(step.key).toString().toStdString();
  }
  // Another site in the same window keeps the window's zoom, and the page is drawn with it.
  LoopbackServer otherSite;
  otherSite.serve("/", "<body>other</body>");
  ASSERT_TRUE(load(otherSite.url("/")));
  EXPECT_DOUBLE_EQ(window->webBrowser()->zoomFactor(), 1.1);
  // devicePixelRatio in the page follows the zoom factor, showing that the page is drawn with it.
  EXPECT_NEAR(RunScript(page(), "window.devicePixelRatio").toDouble(), 1.1, 1e-6);

  // Another window on the same site starts at the zoom chosen last, and then has its own.
  const std::unique_ptr<browser::Form1> other(new browser::Form1(folder.path() / "dic"));
  other->show();
  QSignalSpy otherLoaded(other->webBrowser(), &QWebEngineView::loadFinished);
  other->webBrowser()->setUrl(otherSite.url("/"));
  ASSERT_TRUE(otherLoaded.wait(kWaitMs));
  EXPECT_DOUBLE_EQ(other->webBrowser()->zoomFactor(), 1.1);
  // Resetting in the second window must leave the first window's zoom at 1.1, even on the same
  // site.
  other->findChild<QAction*>("mnuZoomReset")->trigger();
  EXPECT_DOUBLE_EQ(other->webBrowser()->zoomFactor(), 1.0);
  ASSERT_TRUE(load(otherSite.url("/")));
  EXPECT_DOUBLE_EQ(window->webBrowser()->zoomFactor(), 1.1);
  EXPECT_NEAR(RunScript(page(), "window.devicePixelRatio").toDouble(), 1.1, 1e-6);
}

}  // namespace
}  // namespace vornel::test_support
