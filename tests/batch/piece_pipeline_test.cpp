// The pieces of an input convert up to two at a time (two more read meanwhile), yet their results
// come out in the order the pieces came, and a failure comes out in that order too.
#include "batch/piece_pipeline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/usable_cores.h"

namespace vornel::batch {
namespace {

using ::testing::ElementsAre;

// A conversion that upper-cases a piece after a pause that shrinks with each piece, so that
// later pieces finish first, and that fails on pieces starting with '!'. A piece starting
// with '~' waits until a second piece has begun to convert. It records how many pieces
// converted at once and which were told they were alone.
class Conversions {
 public:
  PiecePipeline::ConvertFn Function() {
    return [this](std::string&& text, bool alone) {
      const int order = calls_++;
      const int running = ++running_;
      {
        std::lock_guard lock(mutex_);
        mostAtOnce_ = std::max(mostAtOnce_, running);
        if (alone) alone_.push_back(text);
      }
      if (text.starts_with('~')) {
        while (calls_.load() < 2) std::this_thread::yield();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max(5, 40 - 10 * order)));
      --running_;
      if (text.starts_with('!')) throw std::runtime_error("failed on " + text);
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return std::move(text);
    };
  }
  int MostAtOnce() const { return mostAtOnce_; }
  const std::vector<std::string>& Alone() const { return alone_; }

 private:
  std::atomic<int> calls_{0};
  std::atomic<int> running_{0};
  std::mutex mutex_;
  int mostAtOnce_ = 0;
  std::vector<std::string> alone_;
};

TEST(PiecePipelineTest, ResultsComeOutInTheOrderOfThePieces) {
  struct Case {
    std::vector<std::string> pieces;  // the last one is added with AddLast
    std::vector<std::string> expected;
    std::optional<std::vector<std::string>> alone;
  };
  const Case cases[] = {
      {{"one"}, {"ONE"}, std::vector<std::string>{"one"}},
      // The first waits until the last has begun, which therefore is not alone.
      {{"~a", "b"}, {"~A", "B"}, std::vector<std::string>{}},
      // Whether the last is alone depends on whether the one before has finished.
      {{"a", "b", "c", "d", "e"}, {"A", "B", "C", "D", "E"}, std::nullopt},
  };
  for (const Case& c : cases) {
    Conversions conversions;
    std::vector<std::string> delivered;
    PiecePipeline pipeline(conversions.Function(),
                           [&](std::string&& bytes) { delivered.push_back(bytes); });
    for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i) {
      pipeline.MakeRoom();
      pipeline.Add(std::string(c.pieces[i]));
    }
    pipeline.MakeRoom();
    pipeline.AddLast(std::string(c.pieces.back()));
    EXPECT_EQ(delivered, c.expected) << c.pieces.size() << " pieces";
    if (c.alone) {
      EXPECT_EQ(conversions.Alone(), *c.alone) << c.pieces.size() << " pieces";
    }
    EXPECT_LE(conversions.MostAtOnce(), static_cast<int>(UsableCores()));
  }
}

// Held to one core (taskset, a cpuset), the process converts one piece at a time, with the
// same results. The affinity is set on a thread of the test's own, which the pipeline's
// workers inherit.
TEST(PiecePipelineTest, HeldToOneCoreOnePieceConvertsAtATime) {
  std::thread held([] {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1u);
    for (const bool readsAhead : {false, true}) {
      Conversions conversions;
      std::vector<std::string> delivered;
      PiecePipeline pipeline(
          conversions.Function(), [&](std::string&& bytes) { delivered.push_back(bytes); },
          readsAhead);
      for (const char* piece : {"a", "b", "c", "d"}) {
        pipeline.MakeRoom();
        pipeline.Add(piece);
      }
      pipeline.MakeRoom();
      pipeline.AddLast("e");
      EXPECT_THAT(delivered, ElementsAre("A", "B", "C", "D", "E")) << readsAhead;
      EXPECT_EQ(conversions.MostAtOnce(), 1) << readsAhead;
    }
  });
  held.join();
}

TEST(PiecePipelineTest, TheFirstFailureInTheOrderOfThePiecesIsThrown) {
  struct Case {
    const char* name;
    std::vector<std::string> added;  // with Add
    std::string last;                // with AddLast, or none
    std::string error;
    std::vector<std::string> delivered;
  };
  const Case cases[] = {
      // The second piece fails later than the third (pauses shrink), but is thrown first.
      {"a piece on a thread", {"a", "!b", "!c"}, "", "failed on !b", {"A"}},
      {"an earlier piece before the last", {"a", "!b"}, "!c", "failed on !b", {"A"}},
      {"the last piece", {"a", "b"}, "!c", "failed on !c", {"A", "B"}},
  };
  for (const Case& c : cases) {
    Conversions conversions;
    std::vector<std::string> delivered;
    PiecePipeline pipeline(conversions.Function(),
                           [&](std::string&& bytes) { delivered.push_back(bytes); });
    try {
      for (const std::string& piece : c.added) pipeline.Add(std::string(piece));
      if (c.last.empty()) {
        pipeline.Finish();
      } else {
        pipeline.AddLast(std::string(c.last));
      }
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.error) << c.name;
    }
    EXPECT_EQ(delivered, c.delivered) << c.name;
  }
}

// While two pieces of a file convert, the caller may read two more, one for each worker to take
// at once when it finishes; a fifth waits until one of those has begun.
TEST(PiecePipelineTest, OnePieceIsReadAheadPerWorker) {
  if (UsableCores() != 2) GTEST_SKIP() << "written for two workers";
  std::atomic<bool> released{false};
  std::atomic<int> started{0};
  std::vector<std::string> delivered;
  PiecePipeline pipeline(
      [&](std::string&& text, bool) {
        ++started;
        while (!released.load()) std::this_thread::yield();
        return std::move(text);
      },
      [&](std::string&& bytes) { delivered.push_back(bytes); }, /*readsAhead=*/true);
  pipeline.Add("a");
  pipeline.Add("b");
  while (started.load() < 2) std::this_thread::yield();
  // If this waited for a conversion to end, only the watchdog would end it.
  std::thread watchdog([&] {
    for (int i = 0; i < 200 && !released.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    released = true;
  });
  for (const char* piece : {"c", "d"}) {
    pipeline.MakeRoom();
    EXPECT_FALSE(released.load()) << "reading " << piece << " waited for a conversion";
    pipeline.Add(piece);
  }
  std::atomic<bool> fifthMayBeRead{false};
  std::thread reader([&] {
    pipeline.MakeRoom();
    fifthMayBeRead = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fifthMayBeRead.load());
  EXPECT_EQ(started.load(), 2);  // c and d wait for a worker
  released = true;
  reader.join();
  EXPECT_TRUE(fifthMayBeRead.load());
  pipeline.AddLast("e");
  watchdog.join();
  EXPECT_THAT(delivered, ElementsAre("a", "b", "c", "d", "e"));
}

// A failure found between pieces (an input that cannot be read further): Finish hands on
// everything before it, and a pipeline left with pieces converting waits for them.
TEST(PiecePipelineTest, FinishHandsOnWhatCameBeforeAndDestructionWaits) {
  Conversions conversions;
  std::vector<std::string> delivered;
  {
    PiecePipeline pipeline(conversions.Function(),
                           [&](std::string&& bytes) { delivered.push_back(bytes); });
    pipeline.Add("a");
    pipeline.Add("b");
    pipeline.Finish();
    EXPECT_THAT(delivered, ElementsAre("A", "B"));
    pipeline.Add("c");
    pipeline.Add("d");
  }
  EXPECT_THAT(delivered, ElementsAre("A", "B"));
}

}  // namespace
}  // namespace vornel::batch
