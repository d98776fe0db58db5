#include "browser/engine/partial_body_write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace vornel::browser {

// Readable runs in failure messages.
void PrintTo(const BodyEdit& edit, std::ostream* out) {
  *out << "{parent " << edit.parent << ", boundaries " << edit.fromBoundary << "-"
       << edit.toBoundary << ", read " << edit.readStart << "-" << edit.readEnd << ", \""
       << platform::Utf16ToUtf8(edit.html) << "\"}";
}

namespace {

std::u16string U(const char* utf8) {
  return platform::Utf8ToUtf16(utf8);
}

struct StartsCase {
  const char* html;
  std::optional<std::vector<std::size_t>> starts;
};

TEST(ParseSerializedBodyTest, FindsTheBodysOwnElementsOrGivesUp) {
  const StartsCase cases[] = {
      {"", std::vector<std::size_t>{}},
      {"text only", std::vector<std::size_t>{}},
      {"<p>a</p><p>b</p>", std::vector<std::size_t>{0, 8}},
      // Leading text, a comment, a void element, nested elements.
      {"a<p>x<b>y</b></p><!--c--><br><div><p></p></div>", std::vector<std::size_t>{1, 25, 29}},
      // "<" and ">" in an attribute value, "<" in raw text, a processing instruction.
      {"<p title=\"<a>\">t</p><script>if (a<b) x(\"</p>\")</script><?pi x><hr>",
       std::vector<std::size_t>{0, 20, 62}},
      {"<style>p>a{}</style><textarea>&lt;</textarea>", std::vector<std::size_t>{0, 20}},
      // Shapes a serialisation of a parsed page never has.
      {"<p>open", std::nullopt},
      {"<p></div>", std::nullopt},
      {"</p>", std::nullopt},
      {"<!-- never closed", std::nullopt},
      {"<script>never closed", std::nullopt},
      {"<p title=\"never closed>", std::nullopt},
      {"<>", std::nullopt},
  };
  for (const StartsCase& c : cases) {
    const std::optional<SerializedBody> body = ParseSerializedBody(U(c.html));
    ASSERT_EQ(body.has_value(), c.starts.has_value()) << c.html;
    if (!body) continue;
    std::vector<std::size_t> starts;
    for (const std::size_t element : body->ChildrenOf(SerializedElement::kNone)) {
      starts.push_back(body->elements[element].start);
    }
    EXPECT_EQ(starts, *c.starts) << c.html;
  }
}

TEST(ParseSerializedBodyTest, GivesEachElementItsContentAndChildren) {
  // <div>: [0, 40) content [5, 34); its children p [5, 21) and img [21, 34) without content.
  const std::optional<SerializedBody> body =
      ParseSerializedBody(U("<div><p>a<b>c</b></p><img alt=\">\"></div>x"));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->ChildrenOf(SerializedElement::kNone), std::vector<std::size_t>{0});
  const std::vector<SerializedElement>& e = body->elements;
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(body->ChildrenOf(0), (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(body->ChildrenOf(1), std::vector<std::size_t>{2});
  EXPECT_TRUE(body->ChildrenOf(3).empty());
  const std::size_t spans[4][4] = {
      {0, 5, 34, 40}, {5, 8, 17, 21}, {9, 12, 13, 17}, {21, 34, 34, 34}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((std::vector<std::size_t>{e[i].start, e[i].contentStart, e[i].contentEnd, e[i].end}),
              (std::vector<std::size_t>(spans[i], spans[i] + 4)))
        << i;
  }
}

std::u16string Splice(const std::u16string& read, const PartialBodyWrite& plan) {
  std::u16string out;
  std::size_t at = 0;
  for (const BodyEdit& edit : plan.edits) {
    out += read.substr(at, edit.readStart - at);
    out += edit.html;
    at = edit.readEnd;
  }
  return out + read.substr(at);
}

TEST(PlanPartialBodyWriteTest, ReplacesOnlyTheRunsThatChanged) {
  const std::u16string read = U("lead<p>a</p>\n<p>b</p>\n<p>c</p>\n<p>d</p>\n<p>e</p>");
  struct Case {
    const char* converted;
    std::vector<BodyEdit> edits;
  };
  const Case cases[] = {
      // One paragraph, with the text after it.
      {"lead<p>a</p>\n<p>B</p>\n<p>c</p>\n<p>d</p>\n<p>e</p>", {{0, 2, 3, 13, 22, u"<p>B</p>\n"}}},
      // Neighbours join into one run; the leading text is a run of its own.
      {"LEAD<p>a</p>\n<p>b</p>\n<p>C</p>\n<p>D</p>\n<p>e</p>",
       {{0, 0, 1, 0, 4, u"LEAD"}, {0, 3, 5, 22, 40, u"<p>C</p>\n<p>D</p>\n"}}},
      // The last element runs to the end of the body.
      {"lead<p>a</p>\n<p>b</p>\n<p>c</p>\n<p>d</p>\n<p>E</p>x", {{0, 5, 6, 40, 48, u"<p>E</p>x"}}},
      // A changed tag is part of its piece.
      {"lead<p>a</p>\n<p>b</p>\n<div>c</div>\n<p>d</p>\n<p>e</p>",
       {{0, 3, 4, 22, 31, u"<div>c</div>\n"}}},
  };
  for (const Case& c : cases) {
    const std::u16string converted = U(c.converted);
    const std::optional<PartialBodyWrite> plan = PlanPartialBodyWrite(read, converted);
    ASSERT_TRUE(plan) << c.converted;
    EXPECT_EQ(plan->parents, (std::vector<EditedParent>{{{}, 5}}));
    EXPECT_EQ(plan->edits, c.edits) << c.converted;
    EXPECT_EQ(Splice(read, *plan), converted) << c.converted;
  }
}

TEST(PlanPartialBodyWriteTest, EntersChangedElementsThatKeptTheirTags) {
  const std::u16string read =
      U("<div id=\"a\"><p>a</p><p>b</p><ul><li>c</li><li>d</li></ul></div>\n"
        "<template><p>e</p><p>f</p></template><p>g</p><p>h</p><p>i</p><p>j</p>");
  struct Case {
    const char* converted;
    std::vector<EditedParent> parents;
    std::vector<BodyEdit> edits;
  };
  const Case cases[] = {
      // Two levels down, and one level down, in one element.
      {"<div id=\"a\"><p>a</p><p>B</p><ul><li>c</li><li>D</li></ul></div>\n"
       "<template><p>e</p><p>f</p></template><p>g</p><p>h</p><p>i</p><p>j</p>",
       {{{0}, 3}, {{0, 2}, 2}},
       {{0, 2, 3, 20, 28, u"<p>B</p>"}, {1, 2, 3, 42, 52, u"<li>D</li>"}}},
      // A changed start tag, or text after the end tag, makes the element a run of its own.
      {"<div id=\"b\"><p>a</p><p>b</p><ul><li>c</li><li>d</li></ul></div>\n"
       "<template><p>e</p><p>f</p></template><p>g</p><p>h</p><p>i</p><p>j</p>",
       {{{}, 6}},
       {{0, 1, 2, 0, 64, u"<div id=\"b\"><p>a</p><p>b</p><ul><li>c</li><li>d</li></ul></div>\n"}}},
      // A template's content is kept apart from its element: never entered.
      {"<div id=\"a\"><p>a</p><p>b</p><ul><li>c</li><li>d</li></ul></div>\n"
       "<template><p>e</p><p>F</p></template><p>g</p><p>h</p><p>i</p><p>j</p>",
       {{{}, 6}},
       {{0, 2, 3, 64, 101, u"<template><p>e</p><p>F</p></template>"}}},
  };
  for (const Case& c : cases) {
    const std::u16string converted = U(c.converted);
    const std::optional<PartialBodyWrite> plan = PlanPartialBodyWrite(read, converted);
    ASSERT_TRUE(plan) << c.converted;
    EXPECT_EQ(plan->parents, c.parents) << c.converted;
    EXPECT_EQ(plan->edits, c.edits) << c.converted;
    EXPECT_EQ(Splice(read, *plan), converted) << c.converted;
  }
}

TEST(PlanPartialBodyWriteTest, WritesTheWholeBodyWhenThePiecesCannotBePairedOrMostChanged) {
  const std::u16string read = U("<p>a</p><p>b</p><p>c</p><p>d</p><p>e</p><p>f</p>");
  const char* cases[] = {
      // A "<" added or removed: the pieces cannot be paired.
      "<p>a</p><p>b<br></p><p>c</p><p>d</p><p>e</p><p>f</p>",
      "<p>a</p><p>b</p><p>c/p><p>d</p><p>e</p><p>f</p>",
      // More than half of the HTML changed its markup.
      "<b>a</b><b>b</b><b>c</b><b>d</b><p>e</p><p>f</p>",
  };
  for (const char* converted : cases) {
    EXPECT_FALSE(PlanPartialBodyWrite(read, U(converted))) << converted;
  }
  // Text changes cost the page no parse, however many there are.
  EXPECT_TRUE(PlanPartialBodyWrite(read, U("<p>A</p><p>B</p><p>C</p><p>D</p><p>e</p><p>f</p>")));
  // The read HTML's elements cannot be found.
  EXPECT_FALSE(PlanPartialBodyWrite(U("<p>a<p>b</p>"), U("<p>a<p>B</p>")));
}

TEST(PlanPartialBodyWriteTest, GivesUpPastTheMostRunsItWritesOneByOne) {
  std::u16string read;
  std::u16string converted;
  for (std::size_t i = 0; i < 4 * kMaxPartialEdits; ++i) {
    read += u"<p>aaaaaaaaa</p>";
    converted += i % 4 == 0 ? u"<b>aaaaaaaaa</b>" : u"<p>aaaaaaaaa</p>";
  }
  // Runs that changed only text are not counted.
  converted.replace(converted.size() - 32, 16, u"<p>aaaaaaaab</p>");
  const auto plan = PlanPartialBodyWrite(read, converted);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->edits.size(), kMaxPartialEdits + 1);
  EXPECT_EQ(Splice(read, *plan), converted);
  converted.replace(converted.size() - 16, 16, u"<b>aaaaaaaaa</b>");  // one markup run more
  EXPECT_FALSE(PlanPartialBodyWrite(read, converted));
}

TEST(PlanTextEditsTest, GivesTheChangedTextsWhenTheMarkupStayedOrNothing) {
  struct Case {
    const char* read;
    const char* converted;
    std::optional<std::vector<TextEdit>> texts;
  };
  using Texts = std::vector<TextEdit>;
  const Case cases[] = {
      {"<p>cat</p> x", "<p>dog</p> x", Texts{{0, 3, 6, 3, 6}}},
      // Segments count the non-empty texts before, raw text included, comments not.
      {"a<!--c--><script>s</script><b></b>cat", "a<!--c--><script>s</script><b></b>dog!",
       Texts{{2, 34, 37, 34, 38}}},
      {"<p title=\"cat\">cat</p>", "<p title=\"cat\">&lt;dog&gt; &amp;&nbsp;</p>",
       Texts{{0, 15, 18, 15, 38}}},
      {"<script>cat</script>", "<script>if (a<b && c>d) {}</script>", Texts{{0, 8, 11, 8, 26}}},
      // A text emptied stays a node; a text where there was none would be a new one.
      {"<p>cat</p>", "<p></p>", Texts{{0, 3, 6, 3, 3}}},
      {"<p></p>", "<p>x</p>", std::nullopt},
      // Markup changed, or a text the serialiser would write otherwise.
      {"<p title=\"cat\">x</p>", "<p title=\"dog\">x</p>", std::nullopt},
      {"<p>cat</p>", "<b>cat</b>", std::nullopt},
      {"<p>cat</p>", "<p>c<i>a</i>t</p>", std::nullopt},
      {"<p>cat</p>", "<p>a > b</p>", std::nullopt},
      {"<p>cat</p>", "<p>&copy;</p>", std::nullopt},
      {"<p>cat</p>", "<p>a\u00a0b</p>", std::nullopt},
      {"<script>cat</script>", "<script>\"</SCRIPT \"</script>", std::nullopt},
      // A template's texts are not among the nodes the page walks.
      {"<template>cat</template>", "<template>dog</template>", std::nullopt},
      // Nothing changed.
      {"<p>cat</p>", "<p>cat</p>", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanTextEdits(U(c.read), U(c.converted)), c.texts) << c.read << " / " << c.converted;
  }
}

TEST(PlanPartialBodyWriteTest, LooksForRunsOnlySoManyElementsDeep) {
  std::u16string read;
  std::u16string converted;
  for (int i = 0; i < 100000; ++i) read += u"<b>";
  read += u"a";
  for (int i = 0; i < 100000; ++i) read += u"</b>";
  read += std::u16string(1500000, u'x');
  converted = read;
  converted[300000] = u'c';
  const std::optional<PartialBodyWrite> plan = PlanPartialBodyWrite(read, converted);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->edits.size(), 1u);
  EXPECT_EQ(plan->parents[plan->edits[0].parent].path.size(), kMaxPartialDepth);
  EXPECT_EQ(Splice(read, *plan), converted);
}

// Serialised bodies of random shape, converted by random pairs: whatever plan comes out must
// rebuild the converted HTML exactly from the read one, its runs in order and apart, each
// inside the content of its parent.
class RandomBody {
 public:
  explicit RandomBody(std::uint32_t seed) : random_(seed) {}

  std::u16string Make(int depth = 0) {
    std::u16string html;
    const std::size_t items = Below(depth == 0 ? 12 : 5);
    for (std::size_t i = 0; i < items; ++i) {
      switch (Below(depth < 3 ? 8 : 4)) {
        case 0:
          html += u"ab";
          break;
        case 1:
          html += u"c&amp;a\n";
          break;
        case 2:
          html += Below(2) ? u"<br>" : u"<img alt=\"a<b>\">";
          break;
        case 3:
          html += Below(2) ? u"<!--a<b-->" : u"<script>if (a<b) c()</script>";
          break;
        default: {
          static constexpr const char16_t* kTags[] = {u"p", u"div", u"ul", u"b", u"template"};
          const std::u16string tag = kTags[Below(5)];
          html += u"<" + tag + (Below(2) ? u" class=\"a\">" : u">") + Make(depth + 1) + u"</" +
                  tag + u">";
        }
      }
    }
    return html;
  }

  std::u16string Convert(std::u16string html) {
    static constexpr const char16_t* kCandidatePairs[][2] = {
        {u"a", u"x"},      {u"b", u"yy"},      {u"c", u""},        {u"ab", u"ba"}, {u"x", u"a"},
        {u"class", u"id"}, {u"</b>", u"</i>"}, {u"p>", u"p><br>"}, {u"\n", u""}};
    const std::size_t count = Below(3) + 1;
    for (std::size_t i = 0; i < count; ++i) {
      const auto& pair = kCandidatePairs[Below(std::size(kCandidatePairs))];
      const std::u16string key = pair[0];
      const std::u16string value = pair[1];
      for (std::size_t at = html.find(key); at != std::u16string::npos;
           at = html.find(key, at + value.size())) {
        if (Below(3) == 0) continue;  // some occurrences only, so that a few pieces change
        html.replace(at, key.size(), value);
      }
    }
    return html;
  }

 private:
  std::size_t Below(std::size_t bound) { return random_() % bound; }
  std::mt19937 random_;
};

TEST(PlanPartialBodyWriteTest, AnyPlanRebuildsTheConvertedHtmlFromRunsInsideTheirParents) {
  int planned = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    RandomBody random(seed);
    const std::u16string read = random.Make();
    const std::u16string converted = random.Convert(read);
    const std::optional<PartialBodyWrite> plan = PlanPartialBodyWrite(read, converted);
    if (!plan) continue;
    ++planned;
    const std::optional<SerializedBody> body = ParseSerializedBody(read);
    ASSERT_TRUE(body);
    EXPECT_EQ(Splice(read, *plan), converted) << "seed " << seed;
    std::optional<std::size_t> lastEnd;
    for (const BodyEdit& edit : plan->edits) {
      // In order, and never touching: a run joins its changed neighbours.
      if (lastEnd) {
        EXPECT_LT(*lastEnd, edit.readStart) << "seed " << seed;
      }
      lastEnd = edit.readEnd;
      // The parent's content holds the run, and the parent has the elements the page checks.
      std::size_t parent = SerializedElement::kNone;
      for (const std::size_t index : plan->parents[edit.parent].path) {
        parent = body->ChildrenOf(parent).at(index);
      }
      const std::vector<std::size_t> children = body->ChildrenOf(parent);
      EXPECT_EQ(children.size(), plan->parents[edit.parent].elementCount) << "seed " << seed;
      const std::size_t contentStart =
          parent == SerializedElement::kNone ? 0 : body->elements[parent].contentStart;
      const std::size_t contentEnd =
          parent == SerializedElement::kNone ? read.size() : body->elements[parent].contentEnd;
      EXPECT_LE(contentStart, edit.readStart) << "seed " << seed;
      EXPECT_LE(edit.readEnd, contentEnd) << "seed " << seed;
      EXPECT_LE(edit.toBoundary, children.size() + 1) << "seed " << seed;
    }
  }
  // The cases are not all given up on.
  EXPECT_GT(planned, 300);
}

}  // namespace
}  // namespace vornel::browser
