#include "browser/engine/convert_document.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "browser/engine/apply_pairs.h"

namespace vornel::browser {
namespace {

using BodyWrite = PageDocument::BodyWrite;

// A page that changes a body again and again while it is being converted gets the first
// write and this many tries with what it changed to; then that body is left as the page has it.
constexpr int kTriesAfterAChange = 3;

// Applies the pairs to every body read, keeping those the pairs changed, and reports progress
// over all of them as pairs done out of (pairs x bodies).
bool ConvertBodies(std::vector<BodyWrite>& read, std::vector<BodyWrite>& changed,
                   const Pairs& pairs, const replacement::ProgressFn& progress) {
  const std::size_t perBody = static_cast<std::size_t>(std::max(pairs.Count, 0));
  const std::size_t total = perBody * read.size();
  for (std::size_t i = 0; i < read.size(); ++i) {
    const std::size_t before = perBody * i;
    std::u16string html = read[i].html;
    const bool finished =
        ApplyPairs(html, pairs, [&progress, before, total](std::size_t done, std::size_t) {
          return progress(before + done, total);
        });
    if (!finished) return false;
    // A body the pairs left as it was is not written: writing makes the page parse it again.
    if (html != read[i].html) changed.push_back({read[i].index, std::move(html)});
  }
  return true;
}

std::string DocumentNumbers(const std::vector<BodyWrite>& bodies) {
  std::string numbers;
  for (const BodyWrite& body : bodies) {
    if (!numbers.empty()) numbers += "、";
    numbers += std::to_string(body.index + 1);
  }
  return numbers;
}

// One Convert of a page: read, convert, write; and again for the bodies the page changed
// meanwhile. Kept alive by the calls that wait for the page or the work.
class Conversion : public std::enable_shared_from_this<Conversion> {
 public:
  Conversion(PageDocument& document, std::shared_ptr<const Pairs> pairs, RunWork runWork,
             ConvertDocumentDone done)
      : document_(document),
        pairs_(std::move(pairs)),
        runWork_(std::move(runWork)),
        done_(std::move(done)) {}

  void Start() {
    document_.GatherBodies([self = shared_from_this()](PageDocument::GatheredBodies gathered) {
      if (gathered.bodies.empty() && gathered.failure) {
        self->done_(std::move(gathered.failure));
        return;
      }
      // The bodies gathered before a failure are converted all the same: converting document
      // by document, they would have been converted before the failure was met.
      self->gatherFailure_ = std::move(gathered.failure);
      std::vector<BodyWrite> read;
      read.reserve(gathered.bodies.size());
      for (std::size_t i = 0; i < gathered.bodies.size(); ++i) {
        read.push_back({i, std::move(gathered.bodies[i])});
      }
      self->Convert(std::move(read), kTriesAfterAChange);
    });
  }

 private:
  void Convert(std::vector<BodyWrite> read, int triesLeft) {
    auto bodies = std::make_shared<std::vector<BodyWrite>>(std::move(read));
    auto writes = std::make_shared<std::vector<BodyWrite>>();
    Work work = [bodies, writes, pairs = pairs_](const replacement::ProgressFn& progress) {
      return ConvertBodies(*bodies, *writes, *pairs, progress);
    };
    WorkDone converted = [self = shared_from_this(), writes, triesLeft](WorkEnd end) {
      if (end.kind == WorkEnd::Kind::Failed) {
        self->Release(ConvertFailure{std::move(end.failure)});
      } else if (end.kind == WorkEnd::Kind::Stopped) {
        self->Release(ConvertFailure{"変換を中止しました。"});
      } else if (writes->empty()) {
        self->Release(std::move(self->gatherFailure_));
      } else {
        self->Write(std::move(*writes), triesLeft);
      }
    };
    runWork_(std::move(work), std::move(converted));
  }

  void Write(std::vector<BodyWrite> writes, int triesLeft) {
    document_.WriteBodies(std::move(writes), [self = shared_from_this(),
                                              triesLeft](PageDocument::Written written) {
      if (written.failure) {
        self->done_(std::move(written.failure));
      } else if (written.changed.empty()) {
        self->done_(std::move(self->gatherFailure_));
      } else if (triesLeft == 0) {
        self->Release(ConvertFailure{"変換の間にページが本文を書き換え続けたため、" +
                                     DocumentNumbers(written.changed) +
                                     " 番目の文書は変換せず、ページが書き換えたままにしました。"});
      } else {
        self->Convert(std::move(written.changed), triesLeft - 1);
      }
    });
  }

  // Ends the Convert with nothing (more) to write: the page forgets what it kept for it. Its
  // answer says nothing this Convert needs, so the Convert ends without waiting for it.
  void Release(std::optional<ConvertFailure> outcome) {
    document_.WriteBodies({}, [](PageDocument::Written) {});
    done_(std::move(outcome));
  }

  PageDocument& document_;
  std::shared_ptr<const Pairs> pairs_;
  RunWork runWork_;
  ConvertDocumentDone done_;
  std::optional<ConvertFailure> gatherFailure_;
};

}  // namespace

void ConvertDocument(PageDocument& document, const Pairs& pairs, ConvertDocumentDone done) {
  // The caller keeps the pairs alive; nothing here outlives its call to done.
  ConvertDocument(document, std::shared_ptr<const Pairs>(std::shared_ptr<const Pairs>(), &pairs),
                  RunWorkAtOnce, std::move(done));
}

void ConvertDocument(PageDocument& document, std::shared_ptr<const Pairs> pairs, RunWork runWork,
                     ConvertDocumentDone done) {
  std::make_shared<Conversion>(document, std::move(pairs), std::move(runWork), std::move(done))
      ->Start();
}

}  // namespace vornel::browser
