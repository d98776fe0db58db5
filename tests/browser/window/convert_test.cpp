// Convert on real pages in Qt WebEngine: plain pages, framesets, inline frames, frames of
// another origin, and the failure path.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <string>
#include <vector>

#include "browser/window/browser_view.h"
#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

class ConvertTest : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override {
    writeDictionary("animals.dic", "# cats become dogs\r\ncat dog\r\nbird fish\r\n");
    writeDictionary("markup.dic", "span b\r\nclass id\r\n");
    writeDictionary("tricky.dic", "cat \"a\\b'c\r\n");
    writeDictionary("broken.dic", "cat dog\r\nnoseparator\r\nbird fish\r\n");
    writeDictionary("linux.dic", "# written on Linux\ncat dog\nbird fish\n");
    openWindow();
  }
};

TEST_F(ConvertTest, ConvertsTheBodyOfAPlainPage) {
  ASSERT_TRUE(
      setHtml("<html><head><title>cat</title></head>"
              "<body><p>cat and bird</p><p>category</p></body></html>"));
  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog and fish</p><p>dogegory</p>"});
  // Only the body is rewritten; the head keeps its key.
  EXPECT_EQ(RunScript(page(), "document.title").toString(), "cat");
  EXPECT_EQ(window->pairs().Count, 2);
}

TEST_F(ConvertTest, KeysAlsoMatchInsideMarkup) {
  ASSERT_TRUE(setHtml("<body><span class=\"x\">span</span></body>"));
  EXPECT_EQ(convertWith("markup.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<b id=\"x\">b</b>"});
  EXPECT_EQ(RunScript(page(), "document.getElementById('x').textContent").toString(), "b");
}

TEST_F(ConvertTest, TextThatLooksLikeScriptSyntaxSurvivesTheRoundTrip) {
  // Quotes, backslashes, line breaks, U+2028 and non-BMP characters must reach the page
  // exactly as the engine produced them.
  ASSERT_TRUE(setHtml(
      QString::fromUtf8("<body><pre>cat\nline\u2028\U0001F600 &lt;/script&gt;</pre></body>")));
  EXPECT_EQ(convertWith("tricky.dic"), ConvertedStatus());
  EXPECT_EQ(
      BodiesOf(page()),
      QStringList{QString::fromUtf8("<pre>\"a\\b'c\nline\u2028\U0001F600 &lt;/script&gt;</pre>")});
}

TEST_F(ConvertTest, ADictionaryWithLfLineBreaksConvertsLineByLine) {
  ASSERT_TRUE(setHtml("<body><p>cat and bird</p></body>"));
  EXPECT_EQ(convertWith("linux.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog and fish</p>"});
  EXPECT_EQ(window->pairs().Count, 2);
}

TEST_F(ConvertTest, FailingDictionaryLineLeavesThePageAsItWasAndSaysWhy) {
  ASSERT_TRUE(setHtml("<body><p>cat and bird</p></body>"));
  EXPECT_EQ(convertWith("broken.dic"), FailedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>cat and bird</p>"});
  // The pairs read before the failure stay.
  EXPECT_EQ(window->pairs().Count, 1);
  // The status text stays exactly the failure text; the reason names the file and the line.
  const QString reason = lbStatus()->toolTip();
  EXPECT_TRUE(reason.contains("broken.dic") && reason.contains("2 行目")) << reason.toStdString();
  EXPECT_EQ(lbStatus()->accessibleDescription(), reason);
  EXPECT_EQ(window->accessibleDescription(), reason);

  // A Convert that succeeds takes the reason away.
  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_TRUE(lbStatus()->toolTip().isEmpty());
  EXPECT_TRUE(window->accessibleDescription().isEmpty());
}

TEST_F(ConvertTest, EveryFrameOfNestedFramesetsIsConverted) {
  LoopbackServer server;
  server.serve("/top.html",
               "<html><frameset cols=\"50%,50%\"><frame src=\"/left.html\">"
               "<frame src=\"/nested.html\"></frameset></html>");
  server.serve("/nested.html",
               "<html><frameset rows=\"50%,50%\"><frame src=\"/upper.html\">"
               "<frame src=\"/lower.html\"></frameset></html>");
  server.serve("/left.html", "<body>left cat</body>");
  server.serve("/upper.html", "<body>upper bird</body>");
  server.serve("/lower.html", "<body>lower cat bird</body>");
  ASSERT_TRUE(load(server.url("/top.html")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return BodiesOf(page()).size() == 3; }, kWaitMs));

  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), (QStringList{"left dog", "upper fish", "lower dog fish"}));
}

TEST_F(ConvertTest, APageWithAnInlineFrameHasOnlyTheFrameConverted) {
  LoopbackServer server;
  server.serve("/page.html", "<body><p>outer cat</p><iframe src=\"/inner.html\"></iframe></body>");
  server.serve("/inner.html", "<body>inner cat</body>");
  ASSERT_TRUE(load(server.url("/page.html")));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return BodiesOf(page()) == QStringList{"inner cat"}; }, kWaitMs));

  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"inner dog"});
  EXPECT_EQ(RunScript(page(), "document.querySelector('p').textContent").toString(), "outer cat");
}

TEST_F(ConvertTest, AFrameOfAnotherOriginFailsAfterTheEarlierFramesAreConverted) {
  LoopbackServer home;
  LoopbackServer elsewhere;
  home.serve("/top.html", QString("<html><frameset cols=\"33%,33%,34%\">"
                                  "<frame src=\"/first.html\"><frame src=\"%1\">"
                                  "<frame src=\"/third.html\"></frameset></html>")
                              .arg(elsewhere.url("/second.html").toString()));
  home.serve("/first.html", "<body>first cat</body>");
  home.serve("/third.html", "<body>third cat</body>");
  elsewhere.serve("/second.html", "<body>second cat</body>");
  ASSERT_TRUE(load(home.url("/top.html")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return BodiesOf(page()) == QStringList{"first cat", "<unreachable>", "third cat"};
      },
      kWaitMs));

  EXPECT_EQ(convertWith("animals.dic"), FailedStatus());
  EXPECT_EQ(BodiesOf(page()), (QStringList{"first dog", "<unreachable>", "third cat"}));
}

TEST_F(ConvertTest, AStatusTextOfThePageReplacesTheConvertStatus) {
  ASSERT_TRUE(
      setHtml("<body style=\"margin:0\"><a href=\"http://127.0.0.1:1/cat\" "
              "style=\"display:block;height:100px\">cat</a></body>"));
  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  // The link under the pointer, with one leading space.
  QWidget* pageWidget = window->webBrowser()->focusProxy();
  ASSERT_NE(pageWidget, nullptr);
  QTest::mouseMove(pageWidget, QPoint(20, 20));
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == " http://127.0.0.1:1/dog"; }, kWaitMs))
      << status().toStdString();
  ASSERT_TRUE(setHtml("<body>bird</body>"));
  EXPECT_TRUE(status().startsWith(' ')) << status().toStdString();
  EXPECT_NE(status(), ConvertedStatus());
}

TEST(ConvertWithoutDictionaries, AMissingDictionaryFolderGivesAnEmptyListAndFailingConvert) {
  NavFixture fixture;  // no dictionary written: the folder does not exist
  fixture.openWindow();
  EXPECT_EQ(fixture.file1()->count(), 0);
  ASSERT_TRUE(fixture.setHtml("<body>cat</body>"));
  fixture.menuAction("mnuReplace")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status() == FailedStatus(); }, kWaitMs));
  EXPECT_EQ(BodiesOf(fixture.page()), QStringList{"cat"});
}

}  // namespace
}  // namespace vornel::test_support
