#pragma once

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vornel::cli {

// Converts the pieces of one input up to two at a time and hands their results on in the
// order the pieces came. A piece that more pieces follow converts on a thread of its own, so
// that on two cores one piece converts while the caller reads and checks the next one and
// writes the one before, and two pieces convert side by side; the last piece converts on the
// caller's thread. At most two pieces convert at once: with the piece being read, memory stays
// within a few pieces on any input.
// A failure is thrown in the order of the pieces: a piece that failed to convert throws when
// its turn to be handed on comes, before anything that came after it.
// Example:
//   PiecePipeline pipeline(convert, deliver);
//   pipeline.Add("a\n");      // converts on a worker thread
//   pipeline.AddLast("b");   // converts here, then deliver(convert("a\n")), deliver(convert("b"))
class PiecePipeline {
 public:
  // Converts a piece of text and returns the bytes to hand on. alone is true when no other
  // piece converts meanwhile, so that the conversion may use the second core itself. Called
  // on any thread, for two pieces at once.
  using ConvertFn = std::function<std::string(std::string&& text, bool alone)>;
  // Takes each piece's result, in order, on the caller's thread.
  using DeliverFn = std::function<void(std::string&& bytes)>;

  PiecePipeline(ConvertFn convert, DeliverFn deliver);
  // Waits for the pieces still converting and hands on nothing more (the run failed).
  ~PiecePipeline();
  PiecePipeline(const PiecePipeline&) = delete;
  PiecePipeline& operator=(const PiecePipeline&) = delete;

  // Hands on the results that are ready, and waits while two pieces convert: call it before
  // reading the next piece, so that no more than two are converting while it is read.
  void MakeRoom();
  // Starts converting a piece that more pieces follow.
  void Add(std::string&& text);
  // Converts the last piece on this thread, then hands on every result in order.
  void AddLast(std::string&& text);
  // Hands on every result in order (waiting for each). Call it on the way out of a failure
  // found between pieces, so that everything before it is handed on first, as it would have
  // been without the pipeline, and an earlier piece's own failure is thrown first.
  void Finish();

 private:
  struct Job {
    std::string text;
    std::string result;
    std::exception_ptr error;
    std::atomic<bool> done{false};
    std::thread thread;
  };

  void Run(Job& job, bool alone) const;
  // Waits for the oldest piece, and throws its failure or hands its result on.
  void DeliverOldest();

  ConvertFn convert_;
  DeliverFn deliver_;
  std::deque<std::unique_ptr<Job>> jobs_;
};

}  // namespace vornel::cli
