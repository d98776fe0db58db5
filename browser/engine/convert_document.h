#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/engine/convert_failure.h"
#include "browser/engine/page_document.h"
#include "browser/engine/pairs.h"
#include "browser/engine/work_runner.h"

namespace vornel::browser {

struct ConvertOutcome {
  // The first failure; empty when every document was converted or left.
  std::optional<ConvertFailure> failure;
  // The frames left as they were, each once, in the order they were met.
  std::vector<LeftDocument> left;
};
using ConvertDocumentDone = std::function<void(ConvertOutcome)>;

// Converts the page: gathers the bodies of its documents to convert, applies the pairs to
// each (ApplyPairs), and writes back, in the same order, those the pairs changed; then calls
// done with the outcome. The outcome is that of converting the documents one after another,
// each document's own body before its frames', leaving the frames that cannot be reached or
// have no body, and stopping at the first failure: the documents before the failing one keep
// their new HTML, the others stay as they were. A body the pairs leave as it was is not
// written (so a dictionary that changes nothing costs only the reading). A frame element that
// a write made anew loads its document again: that document is converted once it has loaded,
// or left (a few rounds deep at most, as a pair may make frames anew in every new document).
//
// A body the page changed between the reading and the writing is never overwritten: what the
// page changed is converted again from its new HTML (only the runs of nodes it touched, when
// the rest could be written), and when the page keeps changing it, after a few tries it is
// left as the page made it and done gets a failure that says so.
// done may run before this returns (a document that answers at once) or later; document and
// pairs must stay alive until then.
void ConvertDocument(PageDocument& document, const Pairs& pairs, ConvertDocumentDone done);

// The same, with the application of the pairs to the gathered bodies handed to runWork, which
// may run it on another thread; the work holds the pairs and the bodies itself. When the
// work stops early or fails (out of memory), nothing more is written and done gets a failure
// that says why. document must stay alive
// until done is called (or runWork has dropped it).
void ConvertDocument(PageDocument& document, std::shared_ptr<const Pairs> pairs, RunWork runWork,
                     ConvertDocumentDone done);

}  // namespace vornel::browser
