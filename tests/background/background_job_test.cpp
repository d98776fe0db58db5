/*
 * These tests check BackgroundJob's contract. The work function gets a progress callback and runs
 * on another thread. WaitFor waits with a timeout, and outcome reports Completed, Running, Stopped
 * or Failed. RequestStop or destruction makes the next progress report return false. A thrown
 * exception's message becomes failure().
 */
#include "background/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>

#include "converter/engine/conversion_orders.h"

namespace vornel::background {
namespace {

using namespace std::chrono_literals;
using Outcome = BackgroundJob::Outcome;

// Reports progress until told to stop; never ends on its own.
bool ReportUntilStopped(const replacement::ProgressFn& progress) {
  for (std::size_t i = 0;; ++i) {
    // i % 100 keeps done below total; a false return from progress is the only way out of the
    // loop.
    if (!progress(i % 100, 100)) return false;
    std::this_thread::yield();
  }
}

TEST(BackgroundJob, RunsAConversionOnItsOwnThreadWithTheSameResult) {
  converter::PairList pairs;
  pairs.Keys = {"a", "b"};
  pairs.Values = {"b", "c"};
  pairs.Count = 2;
  // The pairs apply one after the other: "abc" becomes "bbc" with a→b, then "ccc" with b→c, with
  // progress counting 2 of 2.
  std::string text = "abc";
  std::thread::id workerThread;
  std::atomic<int> finishedCalls{0};
  {
    BackgroundJob job(
        [&](const replacement::ProgressFn& progress) {
          workerThread = std::this_thread::get_id();
          return converter::ConvertForward(text, pairs, progress);
        },
        [&] { ++finishedCalls; });
    ASSERT_TRUE(job.WaitFor(10s));
    EXPECT_EQ(job.outcome(), Outcome::Completed);
    EXPECT_EQ(job.progress().done, 2u);
    EXPECT_EQ(job.progress().total, 2u);
  }
  EXPECT_EQ(text, "ccc");
  EXPECT_NE(workerThread, std::this_thread::get_id());
  EXPECT_EQ(finishedCalls.load(), 1);
}

TEST(BackgroundJob, StopsAtTheNextReportWhenAsked) {
  BackgroundJob job(ReportUntilStopped);
  // The work never ends by itself, so this short wait must time out.
  EXPECT_FALSE(job.WaitFor(20ms));
  EXPECT_EQ(job.outcome(), Outcome::Running);
  job.RequestStop();
  ASSERT_TRUE(job.WaitFor(10s));
  EXPECT_EQ(job.outcome(), Outcome::Stopped);
}

TEST(BackgroundJob, DestroyingItStopsTheWorkAndWaitsForTheThread) {
  std::atomic<bool> returned{false};
  {
    BackgroundJob job([&](const replacement::ProgressFn& progress) {
      const bool ended = ReportUntilStopped(progress);
      returned = true;
      return ended;
    });
  }
  EXPECT_TRUE(returned.load());
}

TEST(BackgroundJob, AThrowingWorkFailsWithItsMessage) {
  BackgroundJob job([](const replacement::ProgressFn&) -> bool { throw std::bad_alloc(); });
  ASSERT_TRUE(job.WaitFor(10s));
  EXPECT_EQ(job.outcome(), Outcome::Failed);
  EXPECT_EQ(job.failure(), std::bad_alloc().what());
}

}  // namespace
}  // namespace vornel::background
