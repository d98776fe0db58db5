/*
 * Checks ConvertDocument against a MemoryDocument by comparing it with ConvertOneByOne, a
 * reference walk that applies every pair in order with ReplaceText to each body it reaches. Each
 * page shape runs twice: once with answers given at once, and once with answers deferred until
 * AnswerNext drains the queue. Further tests cover the addresses and reasons of left documents,
 * writing only the bodies that changed, and converting again a body the page altered between read
 * and write. They also cover the failure given when the page keeps altering a body.
 */
#include "browser/engine/convert_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/engine/replace_text.h"
#include "platform/text_codec.h"
#include "tests/browser/engine/memory_document.h"

namespace vornel::browser {
namespace {

using Node = MemoryDocument::Node;

// Copies the node, applies change to the copy and returns it, so a case can be built inline from
// Body or Frames.
template <typename Change>
Node With(Node node, Change change) {
  change(node);
  return node;
}

// Splits the list into the parallel Keys and Values vectors and sets Count to the list's size.
Pairs MakePairs(std::vector<std::pair<std::u16string, std::u16string>> list) {
  Pairs pairs;
  for (auto& [key, value] : list) {
    pairs.Keys.push_back(key);
    pairs.Values.push_back(value);
  }
  pairs.Count = static_cast<std::int32_t>(list.size());
  return pairs;
}

// Converting document by document, each own body before its frames, as one synchronous walk
// would; documents out of reach or without body are left.
bool ConvertOneByOne(Node& node, const Pairs& pairs) {
  // An unreachable document is left and is not a failure; an unreadable frame count fails the
  // whole walk before its own body is touched.
  if (!node.reachable) return true;
  if (!node.framesReadable) return false;
  if (node.body) {
    std::u16string html = *node.body;
    for (std::int32_t i = 0; i < pairs.Count; ++i) {
      // Pairs apply in sequence, so with kPairs "ab" becomes "bb" after a→b and then "cc" after
      // b→c.
      html = ReplaceText(html, pairs.Keys[i], pairs.Values[i], 1, -1, 0);
    }
    // A read-only body is a failure only when the pairs would change it.
    if (!node.bodyWritable && html != *node.body) return false;
    node.body = html;
  }
  for (Node& frame : node.frames) {
    if (!ConvertOneByOne(frame, pairs)) return false;
  }
  return true;
}

// Every body of the tree, depth-first, the bodies of framesets included.
void CollectBodies(const Node& node, std::vector<std::string>& bodies) {
  // "(none)" stands in for a missing body, so the lists of bodies stay aligned by position.
  bodies.push_back(node.body ? platform::Utf16ToUtf8(*node.body) : "(none)");
  for (const Node& frame : node.frames) CollectBodies(frame, bodies);
}

std::vector<std::string> Bodies(const Node& node) {
  std::vector<std::string> bodies;
  CollectBodies(node, bodies);
  return bodies;
}

struct Outcome {
  bool answered = false;
  std::optional<ConvertFailure> failure;
  std::vector<LeftDocument> left;
};

Outcome Convert(MemoryDocument& document, const Pairs& pairs) {
  Outcome outcome;
  // Copies the failure and the left documents out of the callback, and records that an answer
  // came.
  ConvertDocument(document, pairs, [&](ConvertOutcome converted) {
    outcome.answered = true;
    outcome.failure = std::move(converted.failure);
    outcome.left = std::move(converted.left);
  });
  return outcome;
}

// Chained pairs: "<div>ab</div>" turns into "<div>bb</div>", then "<div>cc</div>", then
// "<span>cc</span>".
const Pairs kPairs = MakePairs({{u"a", u"b"}, {u"b", u"c"}, {u"div", u"span"}});

struct PageCase {
  const char* name;
  Node page;
};

std::vector<PageCase> Pages() {
  const auto unreachable = [](Node& n) { n.reachable = false; };
  const auto noFrameCount = [](Node& n) { n.framesReadable = false; };
  const auto readOnly = [](Node& n) { n.bodyWritable = false; };
  return {
      {"one body", Body(u"<div>ab</div>")},
      {"frameset", Frames({Body(u"a1"), Body(u"b2")})},
      {"page with an inline frame",
       With(Frames({Body(u"inner a")}), [](Node& n) { n.body = u"outer a"; })},
      {"nested framesets",
       Frames({Body(u"a"), Frames({Body(u"ba"), Frames({Body(u"aab")})}), Body(u"z")})},
      {"unreachable frame",
       Frames({Body(u"a"), Frames({Body(u"a"), With(Body(u"a"), unreachable), Body(u"a")}),
               Body(u"a")})},
      {"frame without body", Frames({Body(u"a"), Node{}, Body(u"a")})},
      {"frame count unreadable", Frames({Body(u"a"), With(Frames({Body(u"a")}), noFrameCount)})},
      {"body that cannot be written", Frames({Body(u"a"), With(Body(u"a"), readOnly), Body(u"a")})},
      {"no document", With(Body(u"a"), unreachable)},
      {"document without body", Node{}},
      {"empty body", Body(u"")},
  };
}

TEST(ConvertDocument, GivesTheOutcomeOfConvertingDocumentByDocument) {
  // Without deferral the answer must arrive before Convert returns; with deferral it arrives only
  // once AnswerNext has emptied the queue.
  for (const bool deferred : {false, true}) {
    for (PageCase& c : Pages()) {
      Node expected = c.page;
      // The expected tree is converted on a copy, before the document takes the original.
      const bool expectedOk = ConvertOneByOne(expected, kPairs);

      MemoryDocument document(c.page);
      document.SetDeferredAnswers(deferred);
      Outcome outcome = Convert(document, kPairs);
      EXPECT_EQ(outcome.answered, !deferred) << c.name;
      while (document.AnswerNext()) {
      }
      ASSERT_TRUE(outcome.answered) << c.name;
      // A failure is present exactly when the reference walk failed.
      EXPECT_EQ(!outcome.failure, expectedOk) << c.name;
      EXPECT_EQ(Bodies(document.root()), Bodies(expected)) << c.name;
    }
  }
}

// Expected order: the root's own body, then its first frame ("<div>a</div>" becomes
// "<span>c</span>"), then the body-less nested frameset, then "ba", which becomes "cc".
TEST(ConvertDocument, ConvertsItsOwnBodyThenItsFramesToAnyDepth) {
  MemoryDocument document(With(Frames({Body(u"<div>a</div>"), Frames({Body(u"ba")})}),
                               [](Node& n) { n.body = u"<div>own</div>"; }));
  ASSERT_FALSE(Convert(document, kPairs).failure);
  EXPECT_EQ(Bodies(document.root()),
            (std::vector<std::string>{"<span>own</span>", "<span>c</span>", "(none)", "cc"}));
}

// "/1" is the unreachable first frame, "/3/1" is the body-less Node{} inside the third frame, and
// "/4" is the unreachable frameset, whose inner "a" stays as it is. Out of reach and without body
// carry different reasons.
TEST(ConvertDocument, LeavesFramesOutOfReachOrWithoutBodyAndConvertsTheRest) {
  const auto unreachable = [](Node& n) { n.reachable = false; };
  MemoryDocument document(
      With(Frames({With(Body(u"a"), unreachable), Body(u"a"), Frames({Node{}, Body(u"b")}),
                   With(Frames({Body(u"a")}), unreachable)}),
           [](Node& n) { n.body = u"a"; }));
  const Outcome outcome = Convert(document, kPairs);
  ASSERT_TRUE(outcome.answered);
  EXPECT_FALSE(outcome.failure);
  EXPECT_EQ(Bodies(document.root()),
            (std::vector<std::string>{"c", "a", "c", "(none)", "(none)", "c", "(none)", "a"}));
  ASSERT_EQ(outcome.left.size(), 3u);
  EXPECT_EQ(outcome.left[0].address, "/1");
  EXPECT_EQ(outcome.left[1].address, "/3/1");
  EXPECT_EQ(outcome.left[2].address, "/4");
  EXPECT_NE(outcome.left[1].reason, outcome.left[0].reason);
}

TEST(ConvertDocument, WritesOnlyTheBodiesThePairsChanged) {
  // Empty pairs and a key found nowhere change nothing; only kPairs changes "<p>a</p>", so exactly
  // one body is written.
  for (const Pairs& pairs : {Pairs{}, MakePairs({{u"zzz", u"y"}}), kPairs}) {
    MemoryDocument document(Frames({Body(u"<p>a</p>"), Body(u"<p>x</p>")}));
    ASSERT_FALSE(Convert(document, pairs).failure);
    const bool changesSome = pairs.Count == kPairs.Count;
    EXPECT_EQ(document.writeCount(), changesSome ? 1 : 0);
    // A Convert with nothing to write still lets the page forget what it read.
    EXPECT_EQ(document.emptyWriteCalls(), changesSome ? 0 : 1);
    EXPECT_EQ(*document.root().frames[1].body, u"<p>x</p>");
  }
}

// After the reading is answered, the page turns the first body into "a1 a3". The write then finds
// a body that differs from what was read, so Convert converts the new text to "c1 c3" rather than
// writing "c1".
TEST(ConvertDocument, ABodyThePageChangedMeanwhileIsConvertedAgainNeverOverwritten) {
  MemoryDocument document(Frames({Body(u"a1"), Body(u"a2")}));
  document.SetDeferredAnswers(true);
  const Outcome outcome = [&] {
    Outcome o;
    ConvertDocument(document, kPairs, [&](ConvertOutcome converted) {
      o.answered = true;
      o.failure = std::move(converted.failure);
    });
    EXPECT_TRUE(document.AnswerNext());  // the reading
    // The page adds to the first body before the write arrives.
    *document.root().frames[0].body += u" a3";
    while (document.AnswerNext()) {
    }
    return o;
  }();
  ASSERT_TRUE(outcome.answered);
  EXPECT_FALSE(outcome.failure);
  EXPECT_EQ(Bodies(document.root()), (std::vector<std::string>{"(none)", "c1 c3", "c2"}));
}

TEST(ConvertDocument, ABodyThePageKeepsChangingIsLeftAsThePageMadeItWithAFailure) {
  MemoryDocument document(Frames({Body(u"a"), Body(u"a")}));
  // Appends an "a" before every write, so the first body never matches what was read, and Convert
  // has to stop with a failure.
  document.SetBeforeEachWrite([](Node& root) { *root.frames[0].body += u"a"; });
  const Outcome outcome = Convert(document, kPairs);
  ASSERT_TRUE(outcome.failure);
  EXPECT_NE(outcome.failure->reason.find("1 番目"), std::string::npos) << outcome.failure->reason;
  // Every change of the page is there, none overwritten; the other document is converted.
  const std::u16string& first = *document.root().frames[0].body;
  // At least five "a"s means several rounds of the hook ran, and each added "a" was kept.
  EXPECT_GE(first.size(), 5u);
  EXPECT_EQ(first.find_first_not_of(u'a'), std::u16string::npos);
  EXPECT_EQ(*document.root().frames[1].body, u"c");
  EXPECT_EQ(document.emptyWriteCalls(), 1);
}

}  // namespace
}  // namespace vornel::browser
