#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/engine/convert_failure.h"

namespace vornel::browser {

// What Convert needs of the page a window shows, shaped for a live page whose document can
// only be reached through calls that answer later.
//
// The documents to convert are found depth-first from the page's document: a document with
// frames contributes its frames' documents in frame order, to any depth, and is not itself
// converted; a document without frames contributes its body. Counting frames, reaching a
// frame's document and reading or writing a body can each fail (no document, no body, a
// frame that cannot be reached, a script error).
//
// The page keeps running between a read and a write: its scripts, or a user typing into an
// editable part, may change a body meanwhile. Such a change is never overwritten: a body is
// written only while it still holds the HTML that was read.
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
    // the first one that could not be reached.
    std::vector<std::u16string> bodies;
    // What could not be reached; empty when every document was.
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
    // The documents whose body the page changed after it was read, with their HTML now,
    // which counts as read from here on: these were not written.
    std::vector<BodyWrite> changed;
    // Why writing stopped; empty when every body was written or reported as changed.
    std::optional<ConvertFailure> failure;
  };
  using WriteDone = std::function<void(Written)>;

  virtual ~PageDocument() = default;

  // Reads the body HTML of every document to convert, stopping at the first failure.
  virtual void GatherBodies(GatherDone done) = 0;

  // Writes each body of writes (indexes rising, each below the count the last GatherBodies
  // read) into its document, in order, but only while that body still holds the HTML last
  // read; one the page has changed is reported instead. Stops at the first document that is
  // gone (its frame navigated elsewhere or was removed, the page was replaced, its body was
  // replaced) or whose write fails: the bodies before it stay written, it and those after it
  // are neither written nor reported. Nothing is ever written into a document that took a
  // gathered one's place.
  //
  // When the answer reports no change, the page forgets what the last GatherBodies kept:
  // a Convert that has nothing (more) to write calls this with no writes at its end.
  virtual void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) = 0;
};

}  // namespace vornel::browser
