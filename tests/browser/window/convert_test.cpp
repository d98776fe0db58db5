// Convert on real pages in Qt WebEngine: plain pages, framesets, inline frames, frames that
// cannot be reached or have no body, and the failure path.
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

// Writes five dictionaries before the window opens. animals.dic has a comment line and two pairs.
// markup.dic's keys are a tag and an attribute name. tricky.dic's replacement holds a quote, a
// backslash and an apostrophe. broken.dic's second line has no separator. linux.dic ends its lines
// with LF only.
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
  // "category" becomes "dogegory": keys match inside words.
  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog and fish</p><p>dogegory</p>"});
  // Only the body is rewritten; the head keeps its key.
  EXPECT_EQ(RunScript(page(), "document.title").toString(), "cat");
  // The comment line gives no pair, so two lines of three become two pairs.
  EXPECT_EQ(window->pairs().Count, 2);
}

TEST_F(ConvertTest, KeysAlsoMatchInsideMarkup) {
  ASSERT_TRUE(setHtml("<body><span class=\"x\">span</span></body>"));
  EXPECT_EQ(convertWith("markup.dic"), ConvertedStatus());
  // The body is converted as HTML source, so the tag and attribute names change too, and the id
  // then works as an id.
  EXPECT_EQ(BodiesOf(page()), QStringList{"<b id=\"x\">b</b>"});
  EXPECT_EQ(RunScript(page(), "document.getElementById('x').textContent").toString(), "b");
}

TEST_F(ConvertTest, TextThatLooksLikeScriptSyntaxSurvivesTheRoundTrip) {
  // Quotes, backslashes, line breaks, U+2028 and non-BMP characters must reach the page
  // exactly as the engine produced them.
  ASSERT_TRUE(setHtml(
      QString::fromUtf8("<body><pre>cat\nline\u2028\U0001F600 &lt;/script&gt;</pre></body>")));
  // The replacement puts a quote, a backslash and an apostrophe into the page exactly as written.
  EXPECT_EQ(convertWith("tricky.dic"), ConvertedStatus());
  EXPECT_EQ(
      BodiesOf(page()),
      QStringList{QString::fromUtf8("<pre>\"a\\b'c\nline\u2028\U0001F600 &lt;/script&gt;</pre>")});
}

TEST_F(ConvertTest, ADictionaryWithLfLineBreaksConvertsLineByLine) {
  ASSERT_TRUE(setHtml("<body><p>cat and bird</p></body>"));
  EXPECT_EQ(convertWith("linux.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog and fish</p>"});
  // Lines ending in LF alone split just as CRLF lines do, giving the same two pairs.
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
  // Waits until all three leaf frames have loaded; converting earlier would miss a frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return BodiesOf(page()).size() == 3; }, kWaitMs));

  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), (QStringList{"left dog", "upper fish", "lower dog fish"}));
}

TEST_F(ConvertTest, EachDocumentConvertsItsOwnBodyThenItsFramesLeavingWhatItCannotReach) {
  writeDictionary("frames.dic", "cat dog\r\nbird fish\r\none.html two.html\r\n");
  // The window is opened anew after frames.dic is written.
  window->close();
  openWindow();
  LoopbackServer home;
  // A second server on another port is another origin, so its frames cannot be reached from the
  // home page.
  LoopbackServer elsewhere;
  home.serve("/inline.html", "<p>cat top</p><iframe src=\"/mid.html\"></iframe>");
  home.serve("/mid.html", "<p>bird mid</p><iframe src=\"/leaf.html\"></iframe>");
  home.serve("/leaf.html", "cat leaf");
  home.serve("/mixed.html",
             QString("<p>cat</p><iframe src=\"%1\"></iframe><iframe "
                     "src=\"/leaf.html\"></iframe><iframe src=\"%2\"></iframe>")
                 .arg(elsewhere.url("/a.html").toString(), elsewhere.url("/b.html").toString()));
  elsewhere.serve("/a.html", "cat a");
  elsewhere.serve("/b.html", "cat b");
  // An empty sandbox attribute makes the frame another origin, so its document cannot be reached
  // either.
  home.serve("/sandboxed.html", "<p>cat</p><iframe sandbox=\"\" src=\"/leaf.html\"></iframe>");
  // The SVG document in the object is a frame with no body, so it is counted among those left
  // unconverted.
  home.serve("/svg.html", "<p>cat</p><object type=\"image/svg+xml\" data=\"/pic.svg\"></object>");
  home.serve("/pic.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>cat</text></svg>");
  // The pair "one.html two.html" rewrites this iframe's src.
  home.serve("/retag.html", "<p>cat</p><iframe src=\"/one.html\"></iframe>");
  home.serve("/one.html", "one cat");
  home.serve("/two.html", "two cat");

  struct Case {
    const char* page;
    QStringList converted;  // every document's body, as BodiesOf gives them
    // left is the count the status text gives after the converted message; zero means the plain
    // converted status.
    int left;               // frames left as they were
    // A word the tooltip's reason must contain when left is above zero; it names the cause:
    // another origin, the sandbox, or no body.
    const char* reason;     // a word of the reason the tooltip gives for them
  };
  const Case cases[] = {
      {"/inline.html",
       {"<p>dog top</p><iframe src=\"/mid.html\"></iframe>",
        "<p>fish mid</p><iframe src=\"/leaf.html\"></iframe>", "dog leaf"},
       0,
       ""},
      {"/mixed.html",
       {QString("<p>dog</p><iframe src=\"%1\"></iframe><iframe src=\"/leaf.html\"></iframe>"
                "<iframe src=\"%2\"></iframe>")
            .arg(elsewhere.url("/a.html").toString(), elsewhere.url("/b.html").toString()),
        "<unreachable>", "dog leaf", "<unreachable>"},
       2,
       "別のオリジン"},
      {"/sandboxed.html",
       {"<p>dog</p><iframe sandbox=\"\" src=\"/leaf.html\"></iframe>", "<unreachable>"},
       1,
       "サンドボックス"},
      {"/svg.html",
       {"<p>dog</p><object type=\"image/svg+xml\" data=\"/pic.svg\"></object>", "<no body>"},
       1,
       "本文 (body) のない"},
      // The pair changes the frame's start tag: the frame is made anew, loads its new
      // document, and that is converted in turn.
      {"/retag.html", {"<p>dog</p><iframe src=\"/two.html\"></iframe>", "two dog"}, 0, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(home.url(c.page))) << c.page;
    // Waits until every frame has loaded before converting, so each case starts from a page with
    // all its documents.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return BodiesOf(page()).size() == c.converted.size(); }, kWaitMs))
        << c.page;
    const QString status = convertWith("frames.dic");
    EXPECT_EQ(BodiesOf(page()), c.converted) << c.page;
    if (c.left == 0) {
      EXPECT_EQ(status, ConvertedStatus()) << c.page << " " << lbStatus()->toolTip().toStdString();
    } else {
      EXPECT_EQ(status,
                ConvertedStatus() + QString("（%1 個のフレームは変換していません）").arg(c.left))
          << c.page;
      EXPECT_TRUE(lbStatus()->toolTip().contains(QString::fromUtf8(c.reason)))
          << c.page << " " << lbStatus()->toolTip().toStdString();
    }
  }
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
  // The link's href was converted too, so the status shows the converted address, with the page's
  // leading space.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == " http://127.0.0.1:1/dog"; }, kWaitMs))
      << status().toStdString();
  ASSERT_TRUE(setHtml("<body>bird</body>"));
  // A new page's status text takes the place of the converted status.
  EXPECT_TRUE(status().startsWith(' ')) << status().toStdString();
  EXPECT_NE(status(), ConvertedStatus());
}

TEST(ConvertWithoutDictionaries, AMissingDictionaryFolderGivesAnEmptyListAndFailingConvert) {
  // The fixture is used directly, with no dictionary written and no dictionary folder created.
  NavFixture fixture;  // no dictionary written: the folder does not exist
  fixture.openWindow();
  EXPECT_EQ(fixture.file1()->count(), 0);
  ASSERT_TRUE(fixture.setHtml("<body>cat</body>"));
  // Convert with nothing selected in an empty list must fail and leave the page as it was.
  fixture.menuAction("mnuReplace")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status() == FailedStatus(); }, kWaitMs));
  EXPECT_EQ(BodiesOf(fixture.page()), QStringList{"cat"});
}

}  // namespace
}  // namespace vornel::test_support
