#include "browser/engine/convert_document.h"

#include <utility>

#include "browser/engine/apply_pairs.h"

namespace vornel::browser {

void ConvertDocument(PageDocument& document, const Pairs& pairs, ConvertDocumentDone done) {
  document.GatherBodies(
      [&document, &pairs, done = std::move(done)](PageDocument::GatheredBodies gathered) mutable {
        if (gathered.bodies.empty() && gathered.failure) {
          done(std::move(gathered.failure));
          return;
        }
        for (std::u16string& body : gathered.bodies) ApplyPairs(body, pairs);
        // The bodies gathered before a failure are written all the same: converting document by
        // document, those would have been converted before the failure was met.
        document.WriteBodies(std::move(gathered.bodies),
                             [failure = std::move(gathered.failure),
                              done = std::move(done)](std::optional<ConvertFailure> writeFailure) {
                               done(writeFailure ? std::move(writeFailure) : failure);
                             });
      });
}

}  // namespace vornel::browser
