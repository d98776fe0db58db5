/*
 * Keeps a queue of jobs, oldest first, each owning its text, result, error and thread; MakeRoom
 * and Finish drain it from the front, so results and failures leave in the order the pieces came.
 */
#include "cli/piece_pipeline.h"

#include <system_error>
#include <utility>

namespace vornel::cli {

namespace {

// Two pieces converting side by side keep both cores busy; a third would only add memory.
constexpr std::size_t kPiecesConverting = 2;

}  // namespace

PiecePipeline::PiecePipeline(ConvertFn convert, DeliverFn deliver)
    : convert_(std::move(convert)), deliver_(std::move(deliver)) {}

// Joins without delivering, so that no thread outlives the job it refers to; pending results and
// errors are dropped.
PiecePipeline::~PiecePipeline() {
  for (const auto& job : jobs_) {
    if (job->thread.joinable()) job->thread.join();
  }
}

void PiecePipeline::Run(Job& job, bool alone) const {
  try {
    job.result = convert_(std::move(job.text), alone);
  } catch (...) {
    job.error = std::current_exception();
  }
  // Frees the input's memory now, not only when the job is delivered.
  std::string().swap(job.text);
  job.done.store(true, std::memory_order_release);
}

void PiecePipeline::DeliverOldest() {
  const std::unique_ptr<Job> job = std::move(jobs_.front());
  jobs_.pop_front();
  if (job->thread.joinable()) job->thread.join();
  if (job->error) std::rethrow_exception(job->error);
  deliver_(std::move(job->result));
}

void PiecePipeline::MakeRoom() {
  // With two pieces in flight the oldest is waited for; otherwise only finished pieces are handed
  // on, without blocking.
  while (!jobs_.empty() && (jobs_.size() >= kPiecesConverting ||
                            jobs_.front()->done.load(std::memory_order_acquire))) {
    DeliverOldest();
  }
}

void PiecePipeline::Add(std::string&& text) {
  MakeRoom();
  auto job = std::make_unique<Job>();
  job->text = std::move(text);
  // The job sits behind a unique_ptr, so the reference the thread captures stays valid when the
  // deque grows.
  Job& started = *job;
  jobs_.push_back(std::move(job));
  try {
    started.thread = std::thread([this, &started] { Run(started, false); });
  } catch (const std::system_error&) {
    Run(started, false);  // no thread to be had: converted here instead
  }
}

void PiecePipeline::AddLast(std::string&& text) {
  MakeRoom();
  std::string result;
  try {
    result = convert_(std::move(text), jobs_.empty());
  } catch (...) {
    Finish();  // an earlier piece's failure comes first
    throw;
  }
  Finish();
  deliver_(std::move(result));
}

void PiecePipeline::Finish() {
  while (!jobs_.empty()) DeliverOldest();
}

}  // namespace vornel::cli
