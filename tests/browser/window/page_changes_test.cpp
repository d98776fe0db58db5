// Convert on a page that keeps running: changes the page makes between the reading and the
// writing, text no UTF-8 can hold, and a page that asks to close its window.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "browser/window/browser_view.h"
#include "browser/window/web_page_document.h"
#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

using browser::PageDocument;

class PageChangesTest : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override {
    writeDictionary("animals.dic", "cat dog\r\n");
    writeDictionary("empty.dic", "# nothing\r\n");
    openWindow();
  }

  PageDocument::GatheredBodies gather(browser::WebPageDocument& document) {
    std::optional<PageDocument::GatheredBodies> answer;
    document.GatherBodies([&](PageDocument::GatheredBodies gathered) { answer = gathered; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
    return answer.value_or(PageDocument::GatheredBodies{});
  }

  PageDocument::Written write(browser::WebPageDocument& document,
                              std::vector<PageDocument::BodyWrite> writes) {
    std::optional<PageDocument::Written> answer;
    document.WriteBodies(std::move(writes),
                         [&](PageDocument::Written written) { answer = std::move(written); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
    return answer.value_or(PageDocument::Written{});
  }

  // Whether the page's body HTML is exactly the value of a main-world expression, compared
  // in the page, where no string has passed through UTF-8.
  bool BodyIs(const QString& expression) {
    return RunScript(page(), "document.body.innerHTML === " + expression).toBool();
  }
};

TEST_F(PageChangesTest, ABodyChangedAfterItsReadingIsReportedNotOverwritten) {
  ASSERT_TRUE(setHtml("<body><p>cat</p><div contenteditable>x</div></body>"));
  browser::WebPageDocument document(page());
  ASSERT_EQ(gather(document).bodies,
            std::vector<std::u16string>{u"<p>cat</p><div contenteditable=\"\">x</div>"});

  // The user types into the editable part meanwhile: a change of text only.
  RunScript(page(), "document.querySelector('div').firstChild.data = 'typed'; true");
  const PageDocument::Written first = write(document, {{0, u"<p>dog</p>"}});
  EXPECT_FALSE(first.failure.has_value());
  ASSERT_EQ(first.changed.size(), 1u);
  EXPECT_EQ(first.changed[0].html, u"<p>cat</p><div contenteditable=\"\">typed</div>");
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>cat</p><div contenteditable=\"\">typed</div>"});

  // What was reported counts as read: converted from it, the write goes through.
  const PageDocument::Written second =
      write(document, {{0, u"<p>dog</p><div contenteditable=\"\">typed</div>"}});
  EXPECT_FALSE(second.failure.has_value());
  EXPECT_TRUE(second.changed.empty());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog</p><div contenteditable=\"\">typed</div>"});
}

TEST_F(PageChangesTest, AFrameThatNavigatedAfterReadingIsNotWrittenInto) {
  LoopbackServer server;
  server.serve("/page.html",
               "<body><iframe src=\"/one.html\"></iframe><iframe src=\"/two.html\"></iframe>"
               "</body>");
  server.serve("/one.html", "<body>one</body>");
  server.serve("/two.html", "<body>two</body>");
  server.serve("/three.html", "<body>three</body>");
  ASSERT_TRUE(load(server.url("/page.html")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return BodiesOf(page()).size() == 3; }, kWaitMs));

  browser::WebPageDocument document(page());
  const PageDocument::GatheredBodies gathered = gather(document);
  EXPECT_FALSE(gathered.failure.has_value());
  ASSERT_EQ(gathered.bodies.size(), 3u);
  EXPECT_EQ(gathered.bodies[1], u"one");
  EXPECT_EQ(gathered.bodies[2], u"two");

  RunScript(page(), "document.querySelectorAll('iframe')[1].src = '/three.html'; true");
  ASSERT_TRUE(QTest::qWaitFor([&] { return BodiesOf(page()).value(2) == "three"; }, kWaitMs));

  EXPECT_TRUE(write(document, {{1, u"ONE"}, {2, u"TWO"}}).failure.has_value());
  EXPECT_EQ(BodiesOf(page()).mid(1), (QStringList{"ONE", "three"}));
}

TEST_F(PageChangesTest, ANewPageAfterReadingIsNotWrittenInto) {
  ASSERT_TRUE(setHtml("<body>first</body>"));
  browser::WebPageDocument document(page());
  EXPECT_EQ(gather(document).bodies, std::vector<std::u16string>{u"first"});
  ASSERT_TRUE(setHtml("<body>second</body>"));
  EXPECT_TRUE(write(document, {{0, u"FIRST"}}).failure.has_value());
  EXPECT_EQ(BodiesOf(page()), QStringList{"second"});
}

TEST_F(PageChangesTest, APageAddingParagraphsDuringConvertKeepsEveryOne) {
  // The page adds a paragraph every 50 ms, so that it changes between most reads and writes.
  // Much faster additions make the renderer redraw without pause and leave script calls
  // (the test's and the Convert's) unanswered for many seconds, or for good: that is what
  // the Convert's own bound is for, not what this test is about.
  ASSERT_TRUE(setHtml("<body>" + QStringLiteral("<p>cat</p>").repeated(1000) + "</body>"));
  RunScript(page(),
            "window.added = 0; window.adder = setInterval(() => {"
            "  const p = document.createElement('p');"
            "  p.className = 'added'; p.textContent = 'added ' + window.added++;"
            "  document.body.appendChild(p); }, 50); true");
  // Each try reads and writes the whole body while the page keeps adding to it: on a busy
  // machine the Convert may need several times the usual wait before it ends.
  const QString status = convertWith("animals.dic", 6 * kWaitMs);
  RunScript(page(), "clearInterval(window.adder); true");
  const int added = RunScript(page(), "window.added").toInt();
  ASSERT_GT(added, 0);
  // Every paragraph the page added is there once, in order, converted or not.
  EXPECT_TRUE(RunScript(page(), QStringLiteral(R"((function () {
    const texts = Array.from(document.querySelectorAll('p.added'), p => p.textContent);
    return texts.length === window.added && texts.every((t, i) => t === 'added ' + i);
  })())"))
                  .toBool());
  if (status == ConvertedStatus()) {
    EXPECT_EQ(RunScript(page(), "document.body.innerHTML.includes('<p>cat</p>')").toBool(), false);
  } else {
    EXPECT_EQ(status, FailedStatus());
    EXPECT_TRUE(lbStatus()->toolTip().contains("書き換え続けた"))
        << lbStatus()->toolTip().toStdString();
    EXPECT_EQ(RunScript(page(), "document.body.innerHTML.includes('<p>dog</p>')").toBool(), false);
  }
}

TEST_F(PageChangesTest, ACallThePageLeavesUnansweredFailsAtTheBoundAndWritesNothingLater) {
  ASSERT_TRUE(setHtml("<body><p>cat</p></body>"));
  browser::WebPageDocument document(page(), std::chrono::seconds(2));
  ASSERT_EQ(gather(document).bodies, std::vector<std::u16string>{u"<p>cat</p>"});

  // The page's own script holds its thread for 6 s; the write waits behind it.
  page()->runJavaScript("{ const end = Date.now() + 6000; while (Date.now() < end) {} }");
  const PageDocument::Written late = write(document, {{0, u"<p>dog</p>"}});
  ASSERT_TRUE(late.failure.has_value());
  EXPECT_NE(late.failure->reason.find("2 秒"), std::string::npos) << late.failure->reason;
  // Once the page is free again, the write it was too late for has not been made.
  RunScript(page(), "true");
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>cat</p>"});

  // A page that answers again converts as usual.
  ASSERT_EQ(gather(document).bodies, std::vector<std::u16string>{u"<p>cat</p>"});
  const PageDocument::Written written = write(document, {{0, u"<p>dog</p>"}});
  EXPECT_FALSE(written.failure.has_value());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog</p>"});
}

TEST_F(PageChangesTest, LoneSurrogatesSurviveAnyDictionary) {
  ASSERT_TRUE(setHtml("<body></body>"));
  RunScript(page(),
            "document.body.innerHTML = '<p>cat\\uD800x\\uDC00</p><p title=\"\\uDBFF\">\\uD83D"
            "\\uDE00\\uDFFF</p>'; window.before = document.body.innerHTML; true");
  ASSERT_EQ(RunScript(page(), "window.before.length").toInt(), 33);

  EXPECT_EQ(convertWith("empty.dic"), ConvertedStatus());
  EXPECT_TRUE(BodyIs("window.before"));
  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_TRUE(BodyIs("window.before.replace('cat', 'dog')"))
      << RunScript(page(), "escape(document.body.innerHTML)").toString().toStdString();
}

TEST_F(PageChangesTest, APageThatAsksToCloseItsWindowKeepsItAndConverts) {
  ASSERT_TRUE(setHtml("<body><p>cat</p></body>"));
  QSignalSpy closeRequested(page(), &QWebEnginePage::windowCloseRequested);
  RunScript(page(), "window.close(); true");
  ASSERT_TRUE(closeRequested.count() > 0 || closeRequested.wait(kWaitMs));
  QTest::qWait(100);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(browser::Form1::WindowCount(), 1);

  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus()) << lbStatus()->toolTip().toStdString();
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog</p>"});
}

}  // namespace
}  // namespace vornel::test_support
