/*
 * Implements MemoryDocument. GatherBodies walks the node tree, remembers each gathered node
 * together with the text read from it, and hands the bodies over in walk order. WriteBodies
 * addresses bodies by their index in the latest gather, so it needs a gather first; it writes a
 * body only while the page still holds the text that was read, and otherwise reports the new text.
 * Answer either runs a call's work at once or queues it for AnswerNext.
 */
#include "tests/browser/engine/memory_document.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace vornel::browser {
namespace {

// Adds the documents to convert from node on, depth-first, its own body before its frames';
// a document out of reach, or without body or frames, is left. False at the first failure.
bool Collect(MemoryDocument::Node& node, const std::string& address,
             std::vector<MemoryDocument::Node*>& documents,
             PageDocument::GatheredBodies& gathered) {
  // The root's address is ""; each frame appends "/" and its number counted from 1.
  if (!node.reachable) {
    gathered.left.push_back({address, "別のオリジンの文書なので、読み書きできません。"});
    return true;
  }
  // Stops the whole collection; whatever was gathered before stays in gathered.
  if (!node.framesReadable) {
    gathered.failure = ConvertFailure{"フレームの数を読み取れません。"};
    return false;
  }
  // A document with frames but no body is not left: only its frames are collected.
  if (!node.body && node.frames.empty()) {
    gathered.left.push_back({address, "本文 (body) のない文書です。"});
    return true;
  }
  if (node.body) {
    documents.push_back(&node);
    gathered.bodies.push_back(*node.body);
  }
  for (std::size_t i = 0; i < node.frames.size(); ++i) {
    if (!Collect(node.frames[i], address + "/" + std::to_string(i + 1), documents, gathered)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Answers waiting calls first in, first out.
bool MemoryDocument::AnswerNext() {
  if (waiting_.empty()) return false;
  std::function<void()> answer = std::move(waiting_.front());
  waiting_.pop_front();
  answer();
  return true;
}

void MemoryDocument::GatherBodies(GatherDone done) {
  Answer([this, done = std::move(done)] {
    // Each gather replaces the last one, so write indices refer only to this reading. documents[i]
    // pairs with bodies[i] because both were pushed together.
    gathered_.clear();
    GatheredBodies gathered;
    std::vector<Node*> documents;
    Collect(root_, "", documents, gathered);
    for (std::size_t i = 0; i < documents.size(); ++i) {
      gathered_.push_back({documents[i], gathered.bodies[i]});
    }
    done(std::move(gathered));
  });
}

void MemoryDocument::WriteBodies(std::vector<BodyWrite> writes, WriteDone done) {
  for (const BodyWrite& write : writes) {
    // Checked when the call is made, against the gather as it stands at that moment, before
    // anything is queued.
    if (write.index >= gathered_.size()) {
      throw std::logic_error("MemoryDocument: a body written that was not gathered");
    }
  }
  // Counted when the call is made, even with deferred answers.
  if (writes.empty()) ++emptyWriteCalls_;
  Answer([this, writes = std::move(writes), done = std::move(done)]() mutable {
    // The hook runs before the comparison, so any change it makes is seen as a changed body.
    if (beforeEachWrite_) beforeEachWrite_(root_);
    Written written;
    for (BodyWrite& write : writes) {
      Gathered& target = gathered_[write.index];
      // The first failing write stops the rest, while writes already done in this call stay in the
      // page.
      if (!target.node->reachable || !target.node->body) {
        written.failure = ConvertFailure{"文書が読み取った後に変わりました。"};
        break;
      }
      if (!target.node->bodyWritable) {
        written.failure = ConvertFailure{"本文 (body) を書き換えられません。"};
        break;
      }
      // The page changed the body since it was read: the new text becomes the read text and is
      // reported, and the write is skipped, so the next write of this index is compared against
      // that new text.
      if (*target.node->body != target.read) {
        target.read = *target.node->body;
        written.changed.push_back({write.index, target.read});
        continue;
      }
      target.node->body = write.html;
      target.read = std::move(write.html);
      ++writeCount_;
    }
    // With a failure, no changed bodies are reported.
    if (written.failure) written.changed.clear();
    done(std::move(written));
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
