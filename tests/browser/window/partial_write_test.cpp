// Convert writing only the runs of a body's nodes that changed: the body ends exactly as a write
// of the whole converted HTML leaves it, and the nodes that did not change are kept.
#include <gtest/gtest.h>

#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "browser/engine/apply_pairs.h"
#include "browser/window/script_literal.h"
#include "browser/window/web_page_document.h"
#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

using browser::PageDocument;

class PartialWriteTest : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override {
    // The last pair changes an attribute: markup, not text.
    writeDictionary("animals.dic", "cat dog\r\nlead LEAD\r\na>b x>y\r\n");
    // Its value opens two elements where the key closed one: that run parses differently on
    // its own than among the others.
    writeDictionary("unbalancing.dic", "cat</p> dog<i>\r\n");
    openWindow();
  }

  // Marks every top-level element of the body, so that a test sees which ones a write kept.
  void markElements() {
    RunScript(page(), "for (const e of document.body.children) e.kept = true; true");
  }
  int keptElements() {
    return RunScript(page(), "Array.from(document.body.children).filter(e => e.kept).length")
        .toInt();
  }
  int elements() { return RunScript(page(), "document.body.childElementCount").toInt(); }

  // Whether the body is what writing the whole HTML, the pairs applied to read, gives: the
  // converted HTML as the page's parser makes it in a body of its own.
  bool BodyIsTheWholeWriteOf(std::u16string read, const browser::Pairs& pairs) {
    browser::ApplyPairs(read, pairs);
    return RunScript(page(), QString::fromStdU16String(
                                 u"(function () { const s = document.createElement('body');"
                                 u" s.innerHTML = " +
                                 browser::ScriptStringLiteral(read) +
                                 u"; return s.innerHTML === document.body.innerHTML; })()"))
        .toBool();
  }
};

// Enough unchanged paragraphs that the changed ones are a small part of the body.
QString Filler() {
  return QStringLiteral("<p class=\"f\">unchanged &amp; plain</p>\n").repeated(40);
}

TEST_F(PartialWriteTest, OnlyTheChangedRunsAreWrittenAndTheBodyEndsAsAWholeWrite) {
  // Leading text, a comment, raw text with "<" in it, an attribute with ">", a form control.
  ASSERT_TRUE(setHtml("<body>lead text<!--note--><p>cat</p>\n" + Filler() +
                      "<script>window.ran = (window.ran || 0) + 1; if (1 < 2) {}</script>"
                      "<textarea>x</textarea><p title=\"a>b\">cat</p>" +
                      Filler() + "</body>"));
  const std::u16string read = BodiesOf(page()).value(0).toStdU16String();
  markElements();
  RunScript(page(), "document.querySelector('textarea').value = 'typed'; true");
  const int count = elements();

  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  EXPECT_TRUE(BodyIsTheWholeWriteOf(read, window->pairs()))
      << BodiesOf(page()).value(0).toStdString();
  // Only the paragraph whose attribute changed is new; the one whose text changed kept its
  // element, and every other element, and what the user typed, stayed.
  EXPECT_EQ(elements(), count);
  EXPECT_EQ(keptElements(), count - 1);
  EXPECT_EQ(RunScript(page(), "document.querySelector('p[title]').title").toString(), "x>y");
  EXPECT_EQ(RunScript(page(), "document.querySelector('textarea').value").toString(), "typed");
  EXPECT_EQ(RunScript(page(), "document.body.firstChild.data").toString(), "LEAD text");
  EXPECT_EQ(RunScript(page(), "window.ran").toInt(), 1);
}

TEST_F(PartialWriteTest, RunsDeepInsideElementsAreParsedAsTheirParentsContentIs) {
  // Pages keep their text inside a few wrappers: the runs are found inside them, in a table
  // row, a list, an SVG drawing and an element of the page's own kind as well.
  ASSERT_TRUE(setHtml(
      "<body><script>window.constructed = 0; customElements.define('my-card', class extends "
      "HTMLElement { constructor() { super(); window.constructed++; } });</script>"
      "<div id=\"main\"><article><h1>title</h1>" +
      Filler() +
      "<p>cat</p><table><tbody><tr><td>cat</td><td>x</td></tr></tbody></table>"
      "<ul><li>cat</li><li>y</li></ul><svg><text>cat</text><g></g></svg>"
      "<my-card><p>cat</p><p>z</p></my-card>" +
      Filler() + "</article></div></body>"));
  const std::u16string read = BodiesOf(page()).value(0).toStdU16String();
  ASSERT_EQ(RunScript(page(), "window.constructed").toInt(), 1);
  RunScript(page(), "for (const e of document.body.querySelectorAll('*')) e.kept = true; true");
  const QString countKept =
      "Array.from(document.body.querySelectorAll('*')).filter(e => e.kept).length";
  const int count = RunScript(page(), "document.body.querySelectorAll('*').length").toInt();

  EXPECT_EQ(convertWith("animals.dic"), ConvertedStatus());
  // The page's own element was neither made again nor made apart (the check below makes one).
  EXPECT_EQ(RunScript(page(), "window.constructed").toInt(), 1);
  EXPECT_TRUE(BodyIsTheWholeWriteOf(read, window->pairs()))
      << BodiesOf(page()).value(0).toStdString();
  // Only text changed: the paragraphs, the cell, the item and the drawing's text keep their
  // elements, with their text nodes' data changed in place.
  EXPECT_EQ(RunScript(page(), "document.body.querySelectorAll('*').length").toInt(), count);
  EXPECT_EQ(RunScript(page(), countKept).toInt(), count);
  EXPECT_EQ(RunScript(page(), "document.querySelector('svg text').namespaceURI").toString(),
            "http://www.w3.org/2000/svg");
}

TEST_F(PartialWriteTest, ARunThatParsesDifferentlyOnItsOwnMakesTheWholeBodyBeWritten) {
  ASSERT_TRUE(setHtml("<body>" + Filler() + "<p>cat</p><p>bird</p>" + Filler() + "</body>"));
  const std::u16string read = BodiesOf(page()).value(0).toStdU16String();
  markElements();

  EXPECT_EQ(convertWith("unbalancing.dic"), ConvertedStatus());
  // Among the others, the open <i> runs on into the next paragraph: <p><i>bird</i></p>.
  EXPECT_TRUE(BodyIsTheWholeWriteOf(read, window->pairs()))
      << BodiesOf(page()).value(0).toStdString();
  EXPECT_TRUE(RunScript(page(), "document.body.innerHTML.includes('<p><i>bird</i></p>')").toBool());
  EXPECT_EQ(keptElements(), 0);
}

TEST_F(PartialWriteTest, RunsAreFoundAgainInABodyThePageChangedBeforeTheWrite) {
  ASSERT_TRUE(setHtml("<body>" + Filler() + "<p>cat</p>" + Filler() + "</body>"));
  browser::Pairs pairs;
  pairs.Keys = {u"cat"};
  pairs.Values = {u"dog"};
  pairs.Count = 1;
  browser::WebPageDocument document(page());
  std::optional<PageDocument::GatheredBodies> gathered;
  document.GatherBodies([&](PageDocument::GatheredBodies bodies) { gathered = bodies; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return gathered.has_value(); }, kWaitMs));
  ASSERT_EQ(gathered->bodies.size(), 1u);
  const auto write = [&](std::u16string html) {
    browser::ApplyPairs(html, pairs);
    std::optional<PageDocument::Written> answer;
    document.WriteBodies({{0, std::move(html)}},
                         [&](PageDocument::Written written) { answer = std::move(written); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
    return answer.value_or(PageDocument::Written{});
  };

  // The page puts two paragraphs first, so that every element after them moves.
  RunScript(page(),
            "for (const t of ['new', 'new cat']) { const p = document.createElement('p');"
            " p.textContent = t; document.body.prepend(p); } true");
  markElements();
  const int count = elements();
  const PageDocument::Written first = write(gathered->bodies[0]);
  ASSERT_FALSE(first.failure.has_value());
  ASSERT_EQ(first.changed.size(), 1u);
  EXPECT_EQ(keptElements(), count);

  // Converted from what the page reported, the runs are found where they are now.
  const PageDocument::Written second = write(first.changed[0].html);
  EXPECT_FALSE(second.failure.has_value());
  EXPECT_TRUE(second.changed.empty());
  EXPECT_TRUE(BodyIsTheWholeWriteOf(first.changed[0].html, pairs));
  EXPECT_EQ(keptElements(), count);
  EXPECT_EQ(RunScript(page(), "document.body.firstChild.textContent").toString(), "new dog");
}

TEST_F(PartialWriteTest, RunsThePageTouchedAreConvertedAgainOnTheirOwnAndTheRestIsWritten) {
  ASSERT_TRUE(setHtml("<body>" + Filler() + "<p id=\"a\">cat</p>" + Filler() +
                      "<p id=\"b\">cat</p><p id=\"c\">x</p>" + Filler() + "</body>"));
  browser::Pairs pairs;
  pairs.Keys = {u"cat"};
  pairs.Values = {u"dog"};
  pairs.Count = 1;
  browser::WebPageDocument document(page());
  std::optional<PageDocument::GatheredBodies> gathered;
  document.GatherBodies([&](PageDocument::GatheredBodies bodies) { gathered = bodies; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return gathered.has_value(); }, kWaitMs));
  ASSERT_EQ(gathered->bodies.size(), 1u);
  const auto write = [&](std::size_t index, std::u16string html) {
    browser::ApplyPairs(html, pairs);
    std::optional<PageDocument::Written> answer;
    document.WriteBodies({{index, std::move(html)}},
                         [&](PageDocument::Written written) { answer = std::move(written); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWaitMs));
    return answer.value_or(PageDocument::Written{});
  };

  // The page changes the first paragraph's text, and the attribute of one the pairs leave.
  RunScript(page(),
            "document.getElementById('a').firstChild.data = 'cat and cat';"
            "document.getElementById('c').title = 'set'; true");
  markElements();
  const int count = elements();
  const PageDocument::Written first = write(0, gathered->bodies[0]);
  ASSERT_FALSE(first.failure.has_value());
  // The run the page touched comes back under an index of its own; the other was written.
  ASSERT_EQ(first.changed.size(), 1u);
  EXPECT_GE(first.changed[0].index, 1u);
  EXPECT_EQ(first.changed[0].html, u"<p id=\"a\">cat and cat</p>");
  EXPECT_EQ(RunScript(page(), "document.getElementById('b').textContent").toString(), "dog");

  const PageDocument::Written second = write(first.changed[0].index, first.changed[0].html);
  EXPECT_FALSE(second.failure.has_value());
  EXPECT_TRUE(second.changed.empty());
  EXPECT_EQ(RunScript(page(), "document.getElementById('a').textContent").toString(),
            "dog and dog");
  EXPECT_EQ(RunScript(page(), "document.getElementById('c').title").toString(), "set");
  EXPECT_EQ(keptElements(), count);
  EXPECT_FALSE(RunScript(page(), "document.body.innerHTML.includes('cat')").toBool());
}

}  // namespace
}  // namespace vornel::test_support
