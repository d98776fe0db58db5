#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/engine/page_document.h"

namespace vornel::browser {

// A page held in memory: a tree of documents with frames and bodies, where any part can be
// marked as out of reach. Serves tests of Convert without a browser. Answers at once, or,
// with deferred answers, only when the test calls AnswerNext, as a live page would.
class MemoryDocument : public PageDocument {
 public:
  struct Node {
    std::optional<std::u16string> body;  // empty: the document has no body
    std::vector<Node> frames;
    bool reachable = true;       // false: this document cannot be reached
    bool framesReadable = true;  // false: counting this document's frames fails
    bool bodyWritable = true;    // false: writing this document's body fails
  };

  explicit MemoryDocument(Node root) : root_(std::move(root)) {}

  Node& root() { return root_; }
  const Node& root() const { return root_; }

  // Makes calls wait for AnswerNext instead of answering before they return.
  void SetDeferredAnswers(bool deferred) { deferred_ = deferred; }
  // Answers the oldest waiting call; false when none waits.
  bool AnswerNext();
  int waitingAnswers() const { return static_cast<int>(waiting_.size()); }
  int writeCount() const { return writeCount_; }

  void GatherBodies(GatherDone done) override;
  void WriteBodies(std::vector<std::u16string> bodies, WriteDone done) override;

 private:
  void Answer(std::function<void()> answer);

  Node root_;
  std::vector<Node*> gathered_;
  bool deferred_ = false;
  std::deque<std::function<void()>> waiting_;
  int writeCount_ = 0;
};

}  // namespace vornel::browser
