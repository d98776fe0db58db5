// Converting every page as it loads: linked pages, their frames, the history.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include "browser/window/browser_view.h"
#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

class ConvertOnLoadTest : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override {
    // Converting a page twice would show: cat becomes cats, then catss.
    writeDictionary("s.dic", "cat cats\r\n");
    writeDictionary("bad.dic", "cat cats\r\nno-separator\r\n");
    server.serve("/one.html", "<body>cat one <a id=\"next\" href=\"/two.html\">next</a></body>");
    server.serve("/two.html",
                 "<frameset cols=\"50%,50%\"><frame src=\"/left.html\">"
                 "<frame src=\"/right.html\"></frameset>");
    server.serve("/left.html", "<body>cat left</body>");
    server.serve("/right.html", "<body>cat right</body>");
    openWindow();
    file1()->setCurrentItem(file1()->findItems("s.dic", Qt::MatchExactly).first());
  }

  QAction* toggle() const { return menuAction("mnuConvertOnLoad"); }

  // Waits until the page's documents read bodies (each converted, so no longer what they were).
  bool shows(const QStringList& bodies) {
    return QTest::qWaitFor([&] { return BodiesOf(page()) == bodies; }, kWaitMs);
  }

  LoopbackServer server;
};

TEST_F(ConvertOnLoadTest, IsOffByDefaultAndThenLeavesPagesAsTheyCameAndSkipsTheBlankPage) {
  ASSERT_NE(toggle(), nullptr);
  EXPECT_TRUE(toggle()->isCheckable());
  EXPECT_FALSE(toggle()->isChecked());
  ASSERT_TRUE(load(server.url("/one.html")));
  QTest::qWait(200);
  EXPECT_EQ(BodiesOf(page()), QStringList{"cat one <a id=\"next\" href=\"/two.html\">next</a>"});

  // Turned on, the empty page is still not worth a Convert.
  toggle()->trigger();
  ASSERT_TRUE(load(QUrl("about:blank")));
  QTest::qWait(200);
  EXPECT_FALSE(status().startsWith(ConvertingStatus()) || status().startsWith(ConvertedStatus()))
      << status().toStdString();
}

TEST_F(ConvertOnLoadTest, ConvertsEachLinkedPageAndItsFramesOnceAsTheyLoad) {
  toggle()->trigger();
  ASSERT_TRUE(toggle()->isChecked());
  ASSERT_TRUE(load(server.url("/one.html")));
  EXPECT_TRUE(shows({"cats one <a id=\"next\" href=\"/two.html\">next</a>"}))
      << BodiesOf(page()).join(" | ").toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return status().startsWith(ConvertedStatus()); }, kWaitMs));

  // A link followed: the frameset page's frames are converted as soon as it has loaded.
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  // Clicked as a user clicks (a link a script follows leaves no way back in the history).
  const QVariantList centre = RunScript(page(), R"((() => {
    const box = document.getElementById('next').getBoundingClientRect();
    return [box.x + box.width / 2, box.y + box.height / 2];
  })())")
                                  .toList();
  ASSERT_EQ(centre.size(), 2);
  QTest::mouseClick(window->webBrowser()->focusProxy(), Qt::LeftButton, {},
                    QPoint(centre[0].toInt(), centre[1].toInt()));
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(window->webBrowser()->url(), server.url("/two.html"));
  EXPECT_TRUE(shows({"cats left", "cats right"})) << BodiesOf(page()).join(" | ").toStdString();

  // Back in the history: the page is converted once more as it comes back, never twice.
  loaded.clear();
  window->webBrowser()->back();
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_TRUE(shows({"cats one <a id=\"next\" href=\"/two.html\">next</a>"}))
      << BodiesOf(page()).join(" | ").toStdString();
  QTest::qWait(300);
  EXPECT_EQ(BodiesOf(page()).join(""), "cats one <a id=\"next\" href=\"/two.html\">next</a>");

  // Turned off, the next page stays as it came.
  toggle()->trigger();
  ASSERT_TRUE(load(server.url("/left.html")));
  QTest::qWait(200);
  EXPECT_EQ(BodiesOf(page()), QStringList{"cat left"});
}

TEST_F(ConvertOnLoadTest, APageThatFailsShowsTheReasonAndTheNextPageConvertsAgain) {
  file1()->setCurrentItem(file1()->findItems("bad.dic", Qt::MatchExactly).first());
  toggle()->trigger();
  ASSERT_TRUE(load(server.url("/left.html")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == FailedStatus(); }, kWaitMs))
      << status().toStdString();
  EXPECT_FALSE(lbStatus()->toolTip().isEmpty());
  EXPECT_EQ(BodiesOf(page()), QStringList{"cat left"});

  file1()->setCurrentItem(file1()->findItems("s.dic", Qt::MatchExactly).first());
  ASSERT_TRUE(load(server.url("/right.html")));
  EXPECT_TRUE(shows({"cats right"})) << BodiesOf(page()).join(" | ").toStdString();
}

}  // namespace
}  // namespace vornel::test_support
