#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/engine/convert_failure.h"

namespace vornel::browser {

// A frame's document that Convert left as it was, and why.
struct LeftDocument {
  std::string address;  // the frame's address (UTF-8), or its element's name when it has none
  std::string reason;   // a Japanese sentence (UTF-8)
  bool operator==(const LeftDocument&) const = default;
};

// What Convert needs of the page a window shows, shaped for a live page whose document can
// only be reached through calls that answer later.
//
// The documents to convert are found depth-first from the page's document: a document
// contributes its own body (a frameset document has none), then its frames' documents in
// frame order, to any depth. A frame that cannot be reached (another origin, a sandbox) or
// whose document has no body (an SVG image) is left as it was and reported; the others are
// still converted. Reading or writing a body can fail (a script error, a document gone).
//
// The page keeps running between a read and a write: its scripts, or a user typing into an
// editable part, may change a body meanwhile. Such a change is never overwritten: a body is
// written only where it still holds the HTML that was read.
//
// Every call must answer by calling its done callback exactly once, either before it returns
// or later. One Convert makes its calls one after another, each once the one before has
// answered, except its last call with no writes (below), which it may make before the call
// before it has answered and whose answer it does not wait for: calls are carried out in the
// order they are made. A later Convert of the same window may start
// while an earlier one still waits for an answer; the earlier one then makes no further call, so
// WriteBodies always belongs to the latest GatherBodies made on the object.
class PageDocument {
 public:
  struct GatheredBodies {
    // The body HTML of the documents to convert, in the order above, up to (not including)
    // a failure; the first has the index first, the others follow.
    std::vector<std::u16string> bodies;
    std::size_t first = 0;
    // The frames left as they were.
    std::vector<LeftDocument> left;
    // Why reading stopped; empty when every document was read or left.
    std::optional<ConvertFailure> failure;
  };
  using GatherDone = std::function<void(GatheredBodies)>;

  // A body's HTML, with the index of its document in the last GatherBodies.
  struct BodyWrite {
    std::size_t index = 0;
    std::u16string html;
    bool operator==(const BodyWrite&) const = default;
  };

  struct Written {
    // What the page changed after it was read, with its HTML now, which counts as read from
    // here on: these were not written. Either a body, under its index, or a run of a body's
    // nodes that the page touched while it left the rest alone: the rest was written, and the
    // run has a new index of its own, to be converted and written apart from the body.
    std::vector<BodyWrite> changed;
    // How many frame elements the writes made anew (a pair changed their tag): their new
    // documents load, and GatherReloadedFrames reads them.
    std::size_t framesReloading = 0;
    // Why writing stopped; empty when every body was written or reported as changed.
    std::optional<ConvertFailure> failure;
  };
  using WriteDone = std::function<void(Written)>;

  virtual ~PageDocument() = default;

  // Reads the body HTML of every document to convert, stopping at the first failure.
  virtual void GatherBodies(GatherDone done) = 0;

  // Writes each body of writes (indexes rising, each one given by the last GatherBodies, by
  // GatherReloadedFrames or by an answer's changed since) into its document, in order, but only
  // where that body still holds the HTML last read; what the page has changed is reported
  // instead (see Written). Stops at the first document that is gone (its frame navigated
  // elsewhere or was removed, the page was replaced, its body was replaced) or whose write
  // fails: the bodies before it stay written, it and those after it are neither written nor
  // reported. Nothing is ever written into a document that took a gathered one's place; the
  // document of a frame element that an earlier write made anew is passed over (it is read
  // again by GatherReloadedFrames), and so is a run of nodes the page has taken away.
  //
  // When the answer reports no change, the page forgets what the last GatherBodies kept:
  // a Convert that has nothing (more) to write calls this with no writes at its end.
  virtual void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) = 0;

  // Reads, once they have loaded, the documents of the frame elements that the writes since
  // the last GatherBodies made anew, as GatherBodies does (their own bodies, then their
  // frames'), with indexes following every index given so far; a frame that does not load
  // within a few seconds is left and reported. Answers with no bodies when there are none.
  virtual void GatherReloadedFrames(GatherDone done) { done({}); }
};

}  // namespace vornel::browser
