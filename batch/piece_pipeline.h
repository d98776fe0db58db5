#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornel::batch {

// Converts the pieces of one input, one per core the process may use (UsableCores) at a time,
// and hands their results on in the order the pieces came. A piece that more pieces follow
// converts on a worker thread, so that one piece converts while the caller reads and checks the
// next one and writes the one before, and the pieces convert side by side; a piece alone (the
// only piece of an input) converts on the caller's thread, free to use every core itself. From
// an input whose reads never wait (a regular file) one more piece per worker is read ahead
// meanwhile, for a worker that finishes to take at once instead of waiting for the caller to
// write and read; one converted early may wait for the one before it. From a pipe the next
// piece is read only once a result is handed on, so that output never waits for input that has
// not come. Memory stays within a few pieces per core on any input. The workers live as long as
// the pipeline: a thread that ends hands its stack and heap back to the system, which makes the
// other threads wait for its pages, so a thread per piece would cost the cores much of their
// time. A failure is thrown in the order of the pieces: a piece that failed to convert throws
// when its turn to be handed on comes, before anything that came after it.
// Example:
//   PiecePipeline pipeline(convert, deliver);
//   pipeline.Add("a\n");      // converts on a worker thread
//   pipeline.AddLast("b");   // then deliver(convert("a\n")), deliver(convert("b"))
class PiecePipeline {
 public:
  // Converts a piece of text and returns the bytes to hand on. alone is true when no other
  // piece converts meanwhile, so that the conversion may use the second core itself. Called
  // on any thread, for several pieces at once.
  using ConvertFn = std::function<std::string(std::string&& text, bool alone)>;
  // Takes each piece's result, in order, on the caller's thread.
  using DeliverFn = std::function<void(std::string&& bytes)>;

  // readsAhead: the caller's reads never wait for more input to come (a regular file), so
  // the next pieces may be read while others convert.
  PiecePipeline(ConvertFn convert, DeliverFn deliver, bool readsAhead = false);
  // Waits for the pieces still converting and hands on nothing more (the run failed).
  ~PiecePipeline();
  PiecePipeline(const PiecePipeline&) = delete;
  PiecePipeline& operator=(const PiecePipeline&) = delete;

  // Hands on the results that are ready, and waits while every worker converts a piece
  // (reading ahead: while a piece per worker read ahead has not begun to convert, or two per
  // worker and one more are held): call it before
  // reading the next piece, so that memory stays bounded.
  void MakeRoom();
  // Starts converting a piece that more pieces follow.
  void Add(std::string&& text);
  // Converts the last piece (on this thread when it is alone), then hands on every result in
  // order.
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
    bool started = false;  // these two under mutex_
    bool done = false;
  };

  void Convert(Job& job, bool alone) const;
  void Work();
  // Waits for the oldest piece, and throws its failure or hands its result on.
  void DeliverOldest();

  ConvertFn convert_;
  DeliverFn deliver_;
  std::deque<std::unique_ptr<Job>> jobs_;  // in the pieces' order
  std::mutex mutex_;
  std::condition_variable changed_;  // a piece was added or converted, or the workers stop
  bool stopping_ = false;
  const bool readsAhead_;
  // Pieces converting at once: one per core the process may use (held to one core, one).
  const std::size_t piecesConverting_;
  std::vector<std::thread> workers_;
};

}  // namespace vornel::batch
