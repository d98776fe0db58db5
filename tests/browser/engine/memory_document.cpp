#include "tests/browser/engine/memory_document.h"

#include <stdexcept>
#include <utility>

namespace vornel::browser {
namespace {

// Adds the documents to convert below node, depth-first; false at the first failure.
bool Collect(MemoryDocument::Node& node, std::vector<MemoryDocument::Node*>& documents,
             PageDocument::GatheredBodies& gathered) {
  if (!node.reachable) {
    gathered.failure = ConvertFailure{"文書にアクセスできません。"};
    return false;
  }
  if (!node.framesReadable) {
    gathered.failure = ConvertFailure{"フレームの数を読み取れません。"};
    return false;
  }
  if (!node.frames.empty()) {
    for (MemoryDocument::Node& frame : node.frames) {
      if (!Collect(frame, documents, gathered)) return false;
    }
    return true;
  }
  if (!node.body) {
    gathered.failure = ConvertFailure{"文書に本文 (body) がありません。"};
    return false;
  }
  documents.push_back(&node);
  gathered.bodies.push_back(*node.body);
  return true;
}

}  // namespace

bool MemoryDocument::AnswerNext() {
  if (waiting_.empty()) return false;
  std::function<void()> answer = std::move(waiting_.front());
  waiting_.pop_front();
  answer();
  return true;
}

void MemoryDocument::GatherBodies(GatherDone done) {
  Answer([this, done = std::move(done)] {
    gathered_.clear();
    GatheredBodies gathered;
    Collect(root_, gathered_, gathered);
    done(std::move(gathered));
  });
}

void MemoryDocument::WriteBodies(std::vector<std::u16string> bodies, WriteDone done) {
  if (bodies.size() > gathered_.size()) {
    throw std::logic_error("MemoryDocument: more bodies written than were gathered");
  }
  Answer([this, bodies = std::move(bodies), done = std::move(done)]() mutable {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      if (!gathered_[i]->bodyWritable) {
        done(ConvertFailure{"本文 (body) を書き換えられません。"});
        return;
      }
      gathered_[i]->body = std::move(bodies[i]);
      ++writeCount_;
    }
    done(std::nullopt);
  });
}

void MemoryDocument::Answer(std::function<void()> answer) {
  if (deferred_) {
    waiting_.push_back(std::move(answer));
  } else {
    answer();
  }
}

}  // namespace vornel::browser
