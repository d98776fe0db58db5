#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/engine/page_document.h"

namespace vornel::browser {

// A page held in memory: a tree of documents with frames and bodies, where any part can be
// marked as out of reach. Frames are named by their path of frame numbers: "/2/1" is the first
// frame of the root's second frame. Serves tests of Convert without a browser. Answers at once, or,
// with deferred answers, only when the test calls AnswerNext, as a live page would. A test
// changes the page between a read and a write by changing root() meanwhile, or on every
// write with SetBeforeEachWrite.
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
  // Runs on the page just before each write call does its work, as a page script would.
  void SetBeforeEachWrite(std::function<void(Node& root)> change) {
    beforeEachWrite_ = std::move(change);
  }
  // Answers the oldest waiting call; false when none waits.
  bool AnswerNext();
  int waitingAnswers() const { return static_cast<int>(waiting_.size()); }
  // Bodies written, over all write calls.
  int writeCount() const { return writeCount_; }
  // Write calls that handed over no body at all (a Convert letting the page forget its read).
  int emptyWriteCalls() const { return emptyWriteCalls_; }

  void GatherBodies(GatherDone done) override;
  void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) override;

 private:
  struct Gathered {
    Node* node;
    std::u16string read;  // the HTML the body held when last read
  };

  void Answer(std::function<void()> answer);

  Node root_;
  std::vector<Gathered> gathered_;
  bool deferred_ = false;
  std::function<void(Node&)> beforeEachWrite_;
  std::deque<std::function<void()>> waiting_;
  int writeCount_ = 0;
  int emptyWriteCalls_ = 0;
};

// A document whose body is `body`.
inline MemoryDocument::Node Body(std::u16string body) {
  MemoryDocument::Node node;
  node.body = std::move(body);
  return node;
}

// A document without a body of its own that holds the given frames.
inline MemoryDocument::Node Frames(std::vector<MemoryDocument::Node> frames) {
  MemoryDocument::Node node;
  node.frames = std::move(frames);
  return node;
}

}  // namespace vornel::browser
