#pragma once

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
// Every call must answer by calling its done callback exactly once, either before it returns
// or later. One Convert makes its calls one after another, each once the one before has
// answered. A later Convert of the same window may start while an earlier one still waits
// for an answer; the earlier one then makes no further call, so WriteBodies always belongs
// to the latest GatherBodies made on the object.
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
  // Empty when every body was written.
  using WriteDone = std::function<void(std::optional<ConvertFailure>)>;

  virtual ~PageDocument() = default;

  // Reads the body HTML of every document to convert, stopping at the first failure.
  virtual void GatherBodies(GatherDone done) = 0;

  // Writes bodies[i] as the body HTML of the i-th document of the last GatherBodies (bodies
  // holds at most as many entries as that gathered), in order, stopping at the first write
  // that fails: the bodies before it stay written, it and those after it are not written.
  // A document that is no longer the one gathered (its frame navigated elsewhere, the page
  // was replaced) is a failure, never written into.
  virtual void WriteBodies(std::vector<std::u16string> bodies, WriteDone done) = 0;
};

}  // namespace vornel::browser
