#include "batch/piece_pipeline.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/usable_cores.h"

namespace vornel::batch {

namespace {

// Pieces held at once when reading ahead, beyond those converting and those read ahead: one
// converted early (the later of two finishes first) waiting for the one before it.
constexpr std::size_t kPiecesConvertedEarly = 1;

}  // namespace

PiecePipeline::PiecePipeline(ConvertFn convert, DeliverFn deliver, bool readsAhead)
    : convert_(std::move(convert)),
      deliver_(std::move(deliver)),
      readsAhead_(readsAhead),
      piecesConverting_(UsableCores()) {}

PiecePipeline::~PiecePipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PiecePipeline::Convert(Job& job, bool alone) const {
  try {
    job.result = convert_(std::move(job.text), alone);
  } catch (...) {
    job.error = std::current_exception();
  }
  std::string().swap(job.text);
}

void PiecePipeline::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Job* next = nullptr;
    changed_.wait(lock, [&] {
      const auto waiting =
          std::find_if(jobs_.begin(), jobs_.end(), [](const auto& job) { return !job->started; });
      next = waiting == jobs_.end() ? nullptr : waiting->get();
      return stopping_ || next != nullptr;
    });
    if (stopping_) return;
    next->started = true;
    changed_.notify_all();  // the caller may read the next piece now
    lock.unlock();
    Convert(*next, false);
    lock.lock();
    next->done = true;
    changed_.notify_all();
  }
}

void PiecePipeline::DeliverOldest() {
  std::unique_ptr<Job> job;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return jobs_.front()->done; });
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  if (job->error) std::rethrow_exception(job->error);
  deliver_(std::move(job->result));
}

void PiecePipeline::MakeRoom() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!jobs_.empty() && jobs_.front()->done) {
      lock.unlock();
      DeliverOldest();
      lock.lock();
      continue;
    }
    bool room = jobs_.size() < piecesConverting_;
    if (readsAhead_) {
      // One piece read ahead per worker: this thread, which reads and writes, competes with
      // both workers for the two cores and may wait several milliseconds for one, in which
      // both workers can finish; with a single piece read ahead, the second then waited.
      const auto readAhead = static_cast<std::size_t>(
          std::count_if(jobs_.begin(), jobs_.end(), [](const auto& job) { return !job->started; }));
      room = readAhead < piecesConverting_ &&
             jobs_.size() < 2 * piecesConverting_ + kPiecesConvertedEarly;
    }
    if (room) return;
    changed_.wait(lock);
  }
}

void PiecePipeline::Add(std::string&& text) {
  MakeRoom();
  auto added = std::make_unique<Job>();
  added->text = std::move(text);
  Job& job = *added;
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(added));
  }
  if (workers_.size() < piecesConverting_) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer workers, or with none the piece converts here.
    }
  }
  if (workers_.empty()) {
    {
      const std::lock_guard lock(mutex_);
      job.started = true;
    }
    Convert(job, false);
    const std::lock_guard lock(mutex_);
    job.done = true;
    return;
  }
  changed_.notify_one();
}

void PiecePipeline::AddLast(std::string&& text) {
  MakeRoom();
  bool alone;
  {
    const std::lock_guard lock(mutex_);
    alone = jobs_.empty();
  }
  if (!alone) {
    // On a worker too, so that this thread hands on the piece before it as soon as that is
    // converted, and its bytes are on their way to the disk while this one converts.
    Add(std::move(text));
    Finish();
    return;
  }
  deliver_(convert_(std::move(text), true));
}

void PiecePipeline::Finish() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (jobs_.empty()) return;
    }
    DeliverOldest();
  }
}

}  // namespace vornel::batch
