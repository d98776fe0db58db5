#include "browser/engine/convert_document.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "browser/engine/apply_pairs.h"

namespace vornel::browser {
namespace {

// Applies the pairs to every body, reporting progress over all of them as pairs done out of
// (pairs x bodies).
bool ApplyPairsToBodies(std::vector<std::u16string>& bodies, const Pairs& pairs,
                        const replacement::ProgressFn& progress) {
  const std::size_t perBody = static_cast<std::size_t>(std::max(pairs.Count, 0));
  const std::size_t total = perBody * bodies.size();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const std::size_t before = perBody * i;
    const bool finished =
        ApplyPairs(bodies[i], pairs, [&progress, before, total](std::size_t done, std::size_t) {
          return progress(before + done, total);
        });
    if (!finished) return false;
  }
  return true;
}

}  // namespace

void ConvertDocument(PageDocument& document, const Pairs& pairs, ConvertDocumentDone done) {
  // The caller keeps the pairs alive; nothing here outlives its call to done.
  ConvertDocument(document, std::shared_ptr<const Pairs>(std::shared_ptr<const Pairs>(), &pairs),
                  RunWorkAtOnce, std::move(done));
}

void ConvertDocument(PageDocument& document, std::shared_ptr<const Pairs> pairs, RunWork runWork,
                     ConvertDocumentDone done) {
  document.GatherBodies([&document, pairs = std::move(pairs), runWork = std::move(runWork),
                         done = std::move(done)](PageDocument::GatheredBodies gathered) mutable {
    if (gathered.bodies.empty() && gathered.failure) {
      done(std::move(gathered.failure));
      return;
    }
    auto bodies = std::make_shared<std::vector<std::u16string>>(std::move(gathered.bodies));
    Work work = [bodies, pairs](const replacement::ProgressFn& progress) {
      return ApplyPairsToBodies(*bodies, *pairs, progress);
    };
    WorkDone written = [&document, bodies, failure = std::move(gathered.failure),
                        done = std::move(done)](WorkEnd end) mutable {
      if (end.kind == WorkEnd::Kind::Failed) {
        done(ConvertFailure{std::move(end.failure)});
        return;
      }
      if (end.kind == WorkEnd::Kind::Stopped) {
        done(ConvertFailure{"変換を中止しました。"});
        return;
      }
      // The bodies gathered before a failure are written all the same: converting document
      // by document, those would have been converted before the failure was met.
      document.WriteBodies(std::move(*bodies),
                           [failure = std::move(failure),
                            done = std::move(done)](std::optional<ConvertFailure> writeFailure) {
                             done(writeFailure ? std::move(writeFailure) : failure);
                           });
    };
    runWork(std::move(work), std::move(written));
  });
}

}  // namespace vornel::browser
