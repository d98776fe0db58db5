/*
 * Tests for the per-window Convert command, which reads a dictionary file into pairs, gets the
 * page's bodies, applies the pairs and writes them back, reporting each step as a status text.
 * Window wraps one command with a recorder of its statuses and a pending-events hook that tests
 * set to act in the middle of a load. ThreadRunner holds each work until RunNext runs it on a
 * thread and hands its end back on the test's thread. MemoryDocument with deferred answers lets a
 * test choose when the page answers. The tests check success, failures that leave the page as it
 * was, cancelling, superseding, loads in two windows at once, frames, and that threaded work
 * matches work done at once.
 */
#include "browser/engine/convert_command.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser/engine/dictionary_reader.h"
#include "platform/text_codec.h"
#include "tests/browser/engine/memory_document.h"
#include "tests/support/temporary_folder.h"

namespace vornel::browser {
namespace {

using test_support::TemporaryFolder;
using Node = MemoryDocument::Node;

// Every window reads its dictionary with this encoding; the status texts are kept as UTF-8 because
// Window records what it is shown in UTF-8, so they compare directly.
const platform::TextEncoding kDictionaryEncoding{platform::CodePage::Utf8, true};
const std::string kConverting = platform::Utf16ToUtf8(kStatusConverting);
const std::string kConverted = platform::Utf16ToUtf8(kStatusConverted);
const std::string kFailed = platform::Utf16ToUtf8(kStatusFailed);

// Builds a page whose root has only a body; it is shared because the command may keep the page
// past the caller's own handle.
std::shared_ptr<MemoryDocument> Page(std::u16string body) {
  Node node;
  node.body = std::move(body);
  return std::make_shared<MemoryDocument>(std::move(node));
}

// One browser window's Convert command, with the status texts it has shown.
struct Window {
  // The lambdas capture this, so a Window must stay where it was built while its command lives;
  // the pending-events lambda reads onPendingEvents only when called, so a test can replace the
  // hook after construction.
  explicit Window(std::function<void()> processPendingEvents = {}, RunWork runWork = {})
      : command(std::make_unique<ConvertCommand>(
            [this](std::u16string_view text, std::string_view reason) {
              // Each status is stored converted to UTF-8, and the reason that came with it
              // replaces the previous one.
              statuses.push_back(platform::Utf16ToUtf8(text));
              lastReason = reason;
            },
            [this] {
              // A default Window has no hook, so the call must check before invoking it.
              if (onPendingEvents) onPendingEvents();
            },
            kDictionaryEncoding, std::move(runWork))),
        onPendingEvents(std::move(processPendingEvents)) {}

  std::vector<std::string> statuses;
  // The reason given with the last status (empty but for the failure status).
  std::string lastReason;
  // Held by pointer so a test can reset it in the middle of a load or a work to stand for a closed
  // window.
  std::unique_ptr<ConvertCommand> command;
  std::function<void()> onPendingEvents;
};

using Statuses = std::vector<std::string>;

// Runs each work on a thread of its own only when the test asks, and then hands its done
// back on the test's thread, as a window's runner does through its event loop.
class ThreadRunner {
 public:
  RunWork runWork() {
    // Only queues the work; nothing runs until RunNext, which lets a test cancel or supersede a
    // convert before its work starts.
    return [this](Work work, WorkDone done) {
      waiting_.push_back({std::move(work), std::move(done)});
    };
  }
  int waiting() const { return static_cast<int>(waiting_.size()); }

  // Runs the oldest waiting work to its end on another thread, then calls its done. Returns
  // whether the work ran to its end; nothing when none waits.
  std::optional<bool> RunNext() {
    if (waiting_.empty()) return std::nullopt;
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    WorkEnd end;
    // The thread is joined before done is called, so done always runs on the test's thread; the
    // progress callback answers true to every report.
    std::thread worker(
        [&] { end = RunWorkCatching(next.work, [](std::size_t, std::size_t) { return true; }); });
    worker.join();
    // Read before end is moved into done, since it is the value RunNext returns.
    const bool finished = end.finished();
    next.done(std::move(end));
    return finished;
  }

 private:
  struct Waiting {
    Work work;
    WorkDone done;
  };
  std::deque<Waiting> waiting_;
};

// The comment line is not a pair, so two pairs are read, one with a space and one with a tab;
// "foo" ends as "baz" because the second pair applies to the first pair's result.
TEST(ConvertCommand, ReadsTheDictionaryConvertsThePageAndReportsEachStep) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "# c\r\nfoo bar\r\nbar\tbaz\r\n");
  Window window;
  const auto page = Page(u"<b>foo</b>");
  window.command->Run(dictionary, page);
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"<b>baz</b>");
  EXPECT_EQ(window.command->pairs().Count, 2);
  EXPECT_FALSE(window.command->lastFailure());
}

// The count is how many pairs were read before the failure: "foo bar" is read, then the line "foo"
// or the empty last line fails, giving 1.
TEST(ConvertCommand, TakesTheFailurePathAndLeavesThePageAsItWas) {
  TemporaryFolder folder;
  const struct {
    const char* name;
    const char* bytes;  // nullptr: no such file
    std::int32_t count;
  } cases[] = {
      {"missing file", nullptr, 0},
      {"line without separator", "foo bar\r\nfoo\r\n", 1},
      {"file ending with two line breaks", "foo bar\r\n\r\n", 1},
  };
  for (const auto& c : cases) {
    const auto dictionary =
        c.bytes ? folder.Write("d.dic", c.bytes) : folder.path() / "missing.dic";
    Window window;
    const auto page = Page(u"foo");
    window.command->Run(dictionary, page);
    EXPECT_EQ(window.statuses, (Statuses{kConverting, kFailed})) << c.name;
    EXPECT_EQ(page->writeCount(), 0) << c.name;
    EXPECT_EQ(*page->root().body, u"foo") << c.name;
    EXPECT_EQ(window.command->pairs().Count, c.count) << c.name;
    ASSERT_TRUE(window.command->lastFailure()) << c.name;
    EXPECT_EQ(window.lastReason, window.command->lastFailure()->reason) << c.name;
    // The failure reason must name the dictionary file, whether it is missing or malformed.
    EXPECT_NE(window.lastReason.find(dictionary.filename().string()), std::string::npos)
        << window.lastReason;
  }
}

// A bad_alloc thrown by the work, at once or on another thread, must end in the failed status with
// the memory reason, not in silence as a cancel would.
TEST(ConvertCommand, AWorkThatRunsOutOfMemoryIsAFailureWithItsReasonNotACancel) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a b\r\n");
  for (const bool onAnotherThread : {false, true}) {
    ThreadRunner runner;
    RunWork failing = [&runner, onAnotherThread](Work, WorkDone done) {
      Work throwing = [](const ProgressFn&) -> bool { throw std::bad_alloc(); };
      if (onAnotherThread) {
        runner.runWork()(std::move(throwing), std::move(done));
      } else {
        RunWorkAtOnce(throwing, done);
      }
    };
    Window window({}, failing);
    const auto page = Page(u"a");
    window.command->Run(dictionary, page);
    if (onAnotherThread) {
      // The work threw, so it did not run to its end and RunNext reports false.
      EXPECT_EQ(runner.RunNext(), false);
    }
    EXPECT_EQ(window.statuses, (Statuses{kConverting, kFailed})) << onAnotherThread;
    EXPECT_EQ(window.lastReason, "変換に必要なメモリが足りません。") << onAnotherThread;
    EXPECT_EQ(page->writeCount(), 0);
    EXPECT_EQ(*page->root().body, u"a");
  }
}

// With no document the pairs are still read (count 1) before the failure status.
TEST(ConvertCommand, FailsWithoutDocumentAndSaysWhichFramesItLeft) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a b\r\n");
  Window window;
  window.command->Run(dictionary, nullptr);
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kFailed}));
  EXPECT_EQ(window.command->pairs().Count, 1);

  Node frameset;
  // Of three frames the second cannot be reached; the status counts one frame left and the reason
  // lists it as "/2".
  frameset.frames.resize(3);
  frameset.frames[0].body = u"a";
  frameset.frames[1].reachable = false;
  frameset.frames[2].body = u"a";
  const auto page = std::make_shared<MemoryDocument>(frameset);
  window.statuses.clear();
  window.command->Run(dictionary, page);
  EXPECT_EQ(window.statuses,
            (Statuses{kConverting, "変換完了（1 個のフレームは変換していません）"}));
  EXPECT_EQ(window.lastReason,
            "変換しなかったフレーム:\n・/2 ― 別のオリジンの文書なので、読み書きできません。");
  EXPECT_EQ(*page->root().frames[0].body, u"b");
  EXPECT_EQ(*page->root().frames[2].body, u"b");
}

// The brackets keep a short key such as "[3]" from matching inside "[32768]", so each key past
// index 32767 must be found on its own.
TEST(ConvertCommand, ConvertsWithMoreThan32768Pairs) {
  TemporaryFolder folder;
  std::string bytes;
  for (int i = 0; i < 40000; ++i) {
    bytes += "[" + std::to_string(i) + "] (" + std::to_string(i) + ")\r\n";
  }
  const auto dictionary = folder.Write("d.dic", bytes);
  Window window;
  const auto page = Page(u"[0][32768][39999]");
  window.command->Run(dictionary, page);
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"(0)(32768)(39999)");
}

TEST(ConvertCommand, AConvertInAnotherWindowDuringALoadFailsWithoutTouchingIt) {
  TemporaryFolder folder;
  const auto first = folder.Write("first.dic", "a 1\r\nb 2\r\nc 3\r\n");
  const auto second = folder.Write("second.dic", "x y\r\n");
  Window other;
  const auto otherPage = Page(u"x");
  Window window;
  int pairLines = 0;
  // On the first hook call during this window's load, another window starts its own convert; it
  // must fail at once, read no pairs and leave its page alone.
  window.onPendingEvents = [&] {
    if (++pairLines == 1) other.command->Run(second, otherPage);
  };
  const auto page = Page(u"abc");
  window.command->Run(first, page);

  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"123");
  EXPECT_EQ(other.statuses, (Statuses{kConverting, kFailed}));
  EXPECT_EQ(*otherPage->root().body, u"x");
  EXPECT_EQ(other.command->pairs().Count, 0);

  // The file slot is free again once the first load is over.
  other.statuses.clear();
  // Once the first load is over, the same convert in the other window succeeds.
  other.command->Run(second, otherPage);
  EXPECT_EQ(other.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*otherPage->root().body, u"y");
}

TEST(ConvertCommand, RefusesAConvertInTheSameWindowWhileItsLoadRuns) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a 1\r\nb 2\r\nc 3\r\n");
  Window window;
  const auto page = Page(u"abc");
  int pairLines = 0;
  window.onPendingEvents = [&] {
    // The second hook call comes while the load is running; Run in the same window is refused with
    // a failed status, and the running load still ends with all three pairs.
    if (++pairLines == 2) {
      EXPECT_TRUE(window.command->IsLoading());
      window.command->Run(dictionary, page);
    }
  };
  window.command->Run(dictionary, page);
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kFailed, kConverted}));
  EXPECT_EQ(window.command->pairs().Count, 3);
  EXPECT_EQ(*page->root().body, u"123");
  EXPECT_FALSE(window.command->IsLoading());
}

TEST(ConvertCommand, AWindowClosedDuringItsLoadStopsItAndFreesTheFile) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a 1\r\nb 2\r\nc 3\r\n");
  Window window;
  const auto page = Page(u"abc");
  int pairLines = 0;
  // Resetting the command inside the hook destroys it while its own load is running; the load must
  // stop after that one call, with no status past Converting and no write.
  window.onPendingEvents = [&] {
    ++pairLines;
    window.command.reset();
  };
  window.command->Run(dictionary, page);
  EXPECT_EQ(pairLines, 1);
  EXPECT_EQ(window.statuses, (Statuses{kConverting}));
  EXPECT_EQ(page->writeCount(), 0);

  Pairs pairs;
  // Reads the same file again directly, with a callback that answers true, to check the file after
  // the load stopped.
  EXPECT_FALSE(ReadDictionary(
      dictionary, pairs, [] { return true; }, kDictionaryEncoding));
}

TEST(ConvertCommand, FinishesWhenALivePageAnswersAndStaysSilentOnceCancelled) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a b\r\n");
  Window window;
  const auto page = Page(u"a");
  page->SetDeferredAnswers(true);

  window.command->Run(dictionary, page);
  EXPECT_EQ(window.statuses, (Statuses{kConverting}));
  // With deferred answers, a convert takes two answers from the page: first the bodies, then the
  // write.
  EXPECT_TRUE(page->AnswerNext());  // the bodies
  EXPECT_TRUE(page->AnswerNext());  // the writing
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"b");

  *page->root().body = u"a";
  window.command->Run(dictionary, page);
  // After Cancel the page's answers are still drained, but they must bring no further status and
  // no change to the body.
  window.command->Cancel();
  while (page->AnswerNext()) {
  }
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted, kConverting}));
  EXPECT_EQ(*page->root().body, u"a");

  window.command->Run(dictionary, page);
  // Destroying the command while answers are pending must likewise leave the body as it was.
  window.command.reset();
  while (page->AnswerNext()) {
  }
  EXPECT_EQ(*page->root().body, u"a");
}

TEST(ConvertCommand, ReadsThePageWhileTheDictionaryLoadsAndLetsItGoWhenTheLoadFails) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a b\r\nc d\r\n");
  const auto broken = folder.Write("broken.dic", "a b\r\nnoseparator\r\n");
  Window window;
  const auto page = Page(u"ac");
  page->SetDeferredAnswers(true);
  std::vector<int> waitingDuringLoad;
  // Records, at each hook call during the load, how many page answers are outstanding.
  window.onPendingEvents = [&] { waitingDuringLoad.push_back(page->waitingAnswers()); };

  window.command->Run(dictionary, page);
  // The page was asked for its bodies before the first pair line was read.
  ASSERT_FALSE(waitingDuringLoad.empty());
  // Every entry is 1: the request for the bodies was made before the first pair line and stayed
  // unanswered throughout the load.
  EXPECT_EQ(waitingDuringLoad, std::vector<int>(waitingDuringLoad.size(), 1));
  EXPECT_TRUE(page->AnswerNext());  // the bodies
  EXPECT_TRUE(page->AnswerNext());  // the writing
  EXPECT_FALSE(page->AnswerNext());
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"bd");

  // Read for a load that then fails: nothing is written, and the page forgets its reading.
  window.command->Run(broken, page);
  while (page->AnswerNext()) {
  }
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted, kConverting, kFailed}));
  EXPECT_NE(window.lastReason.find("broken.dic"), std::string::npos) << window.lastReason;
  // The write count stays at 1 from the first convert, while the failed convert makes one empty
  // write call, letting go of the bodies it had read.
  EXPECT_EQ(page->writeCount(), 1);
  EXPECT_EQ(page->emptyWriteCalls(), 1);
  EXPECT_EQ(*page->root().body, u"bd");
}

TEST(ConvertCommand, ALaterConvertSupersedesOneWhosePageHasNotAnswered) {
  TemporaryFolder folder;
  const auto first = folder.Write("first.dic", "a b\r\n");
  const auto second = folder.Write("second.dic", "a c\r\n");
  Window window;
  const auto page = Page(u"a");
  page->SetDeferredAnswers(true);
  window.command->Run(first, page);
  // The second Run comes before the page has answered the first, so only the second dictionary's
  // result is written, once.
  window.command->Run(second, page);
  while (page->AnswerNext()) {
  }
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"c");
  EXPECT_EQ(page->writeCount(), 1);
}

TEST(ConvertCommand, KeepsThePageUntilItHasAnsweredWhenTheWindowLetsGoOfIt) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a b\r\n");
  Window window;
  std::weak_ptr<MemoryDocument> handedOver;
  {
    const auto page = Page(u"a");
    page->SetDeferredAnswers(true);
    handedOver = page;
    window.command->Run(dictionary, page);
  }
  const auto page = handedOver.lock();
  ASSERT_TRUE(page);
  while (page->AnswerNext()) {
  }
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"b");
}

TEST(ConvertCommand, ApplyingThePairsOnAnotherThreadGivesTheSameOutcomes) {
  TemporaryFolder folder;
  // The chain pairs turn "a" into "c" through "b", and "x" gets a value holding markup; the empty
  // dictionary has only a comment.
  const auto chain = folder.Write("chain.dic", "a b\r\nb c\r\nx <y>\r\n");
  const auto empty = folder.Write("empty.dic", "# nothing\r\n");
  Node unreachable = Body(u"a");
  unreachable.reachable = false;
  Node unwritable = Body(u"b");
  unwritable.bodyWritable = false;
  const struct {
    const char* name;
    std::filesystem::path dictionary;
    Node page;
  } cases[] = {
      {"plain page", chain, Body(u"<p>abx</p>")},
      {"nested frames", chain, Frames({Body(u"a"), Frames({Body(u"b"), Body(u"xa")})})},
      {"unreachable frame", chain, Frames({Body(u"a"), unreachable, Body(u"a")})},
      {"unwritable body", chain, Frames({Body(u"a"), unwritable, Body(u"a")})},
      {"no pairs", empty, Body(u"abx")},
  };
  for (const auto& c : cases) {
    Window atOnce;
    const auto expected = std::make_shared<MemoryDocument>(c.page);
    atOnce.command->Run(c.dictionary, expected);

    ThreadRunner runner;
    Window threaded({}, runner.runWork());
    const auto page = std::make_shared<MemoryDocument>(c.page);
    threaded.command->Run(c.dictionary, page);
    // Before its work runs, the threaded convert has shown only Converting and written nothing,
    // and exactly one work waits.
    EXPECT_EQ(threaded.statuses, (Statuses{kConverting})) << c.name;
    EXPECT_EQ(page->writeCount(), 0) << c.name;
    EXPECT_EQ(runner.RunNext(), true) << c.name;
    EXPECT_EQ(runner.RunNext(), std::nullopt) << c.name;

    EXPECT_EQ(threaded.statuses, atOnce.statuses) << c.name;
    EXPECT_EQ(page->writeCount(), expected->writeCount()) << c.name;
    // Walks both page trees with parallel stacks; frame counts are asserted equal before children
    // are pushed, so both stacks always hold matching nodes.
    std::vector<const Node*> left{&page->root()};
    std::vector<const Node*> right{&expected->root()};
    while (!left.empty()) {
      const Node* l = left.back();
      const Node* r = right.back();
      left.pop_back();
      right.pop_back();
      EXPECT_EQ(l->body, r->body) << c.name;
      ASSERT_EQ(l->frames.size(), r->frames.size()) << c.name;
      for (std::size_t i = 0; i < l->frames.size(); ++i) {
        left.push_back(&l->frames[i]);
        right.push_back(&r->frames[i]);
      }
    }
  }
}

TEST(ConvertCommand, CancelOrAClosedWindowStopsTheWorkAndLeavesThePageAlone) {
  TemporaryFolder folder;
  const auto dictionary = folder.Write("d.dic", "a b\r\n");
  for (const bool closeWindow : {false, true}) {
    ThreadRunner runner;
    Window window({}, runner.runWork());
    const auto page = Page(u"a");
    window.command->Run(dictionary, page);
    ASSERT_EQ(runner.waiting(), 1);
    if (closeWindow) {
      window.command.reset();
    } else {
      window.command->Cancel();
    }
    // The work was stopped before it could finish, so RunNext reports false, and no status or
    // write follows.
    EXPECT_EQ(runner.RunNext(), false) << closeWindow;
    EXPECT_EQ(window.statuses, (Statuses{kConverting})) << closeWindow;
    EXPECT_EQ(page->writeCount(), 0) << closeWindow;
    EXPECT_EQ(*page->root().body, u"a") << closeWindow;
  }
}

TEST(ConvertCommand, ALaterConvertStopsTheWorkOfAnEarlierOne) {
  TemporaryFolder folder;
  const auto first = folder.Write("first.dic", "a b\r\n");
  const auto second = folder.Write("second.dic", "a c\r\n");
  ThreadRunner runner;
  Window window({}, runner.runWork());
  const auto page = Page(u"a");
  window.command->Run(first, page);
  window.command->Run(second, page);
  // Each Run queued its own work; the earlier one is stopped by the later, so it reports false and
  // the later reports true.
  ASSERT_EQ(runner.waiting(), 2);
  EXPECT_EQ(runner.RunNext(), false);
  EXPECT_EQ(runner.RunNext(), true);
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"c");
  EXPECT_EQ(page->writeCount(), 1);
}

TEST(ConvertCommand, AWorkOfAConvertSupersededWhileThePageAnsweredIsNeverStarted) {
  TemporaryFolder folder;
  const auto first = folder.Write("first.dic", "a b\r\n");
  const auto second = folder.Write("second.dic", "a c\r\n");
  ThreadRunner runner;
  Window window({}, runner.runWork());
  const auto page = Page(u"a");
  page->SetDeferredAnswers(true);
  window.command->Run(first, page);
  window.command->Run(second, page);
  int works = 0;
  // An optional converts to true whenever a work was waiting, so works counts every work run,
  // finished or not; a count of 1 shows the superseded convert never queued one.
  while (page->AnswerNext() || (runner.RunNext() && ++works > 0)) {
  }
  EXPECT_EQ(works, 1);
  EXPECT_EQ(window.statuses, (Statuses{kConverting, kConverting, kConverted}));
  EXPECT_EQ(*page->root().body, u"c");
  EXPECT_EQ(page->writeCount(), 1);
}

// Whole percent, rounded down: 2 of 3 gives 66, and 0 of 0 gives 0 rather than dividing by zero.
TEST(ConvertingStatusWithProgress, ShowsWholePercentRoundedDown) {
  EXPECT_EQ(ConvertingStatusWithProgress(2, 5), u"変換中... 40%");
  EXPECT_EQ(ConvertingStatusWithProgress(0, 0), u"変換中... 0%");
  EXPECT_EQ(ConvertingStatusWithProgress(2, 3), u"変換中... 66%");
  EXPECT_EQ(ConvertingStatusWithProgress(7, 7), u"変換中... 100%");
}

}  // namespace
}  // namespace vornel::browser
