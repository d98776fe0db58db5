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

// A frame element that a write made anew gets its new document converted; that document's
// writes may make frames anew in turn, at most this many rounds deep.
constexpr int kReloadRounds = 3;

// What the page kept changing: "2、3 番目の文書" and "4 か所" for runs of nodes.
std::string KeptChanging(const std::vector<BodyWrite>& changed, std::size_t bodyCount) {
  std::string numbers;
  std::size_t runs = 0;
  for (const BodyWrite& body : changed) {
    if (body.index >= bodyCount) {
      ++runs;
      continue;
    }
    if (!numbers.empty()) numbers += "、";
    numbers += std::to_string(body.index + 1);
  }
  std::string what;
  if (!numbers.empty()) what = numbers + " 番目の文書";
  if (runs > 0) what += (what.empty() ? "" : "と、ほかの文書の ") + std::to_string(runs) + " か所";
  return what;
}

// One Convert of a page: read, convert, write; and again for what the page changed
// meanwhile, and for the documents of frames a write made anew. Kept alive by the calls that
// wait for the page or the work.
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
      self->Gathered(std::move(gathered), false);
    });
  }

 private:
  void Gathered(PageDocument::GatheredBodies gathered, bool reloaded) {
    for (LeftDocument& left : gathered.left) {
      if (std::find(outcome_.left.begin(), outcome_.left.end(), left) == outcome_.left.end()) {
        outcome_.left.push_back(std::move(left));
      }
    }
    if (gathered.bodies.empty()) {
      // Nothing to convert: the page forgets what it kept, unless it has forgotten already
      // (a failed first reading keeps nothing).
      if (reloaded || !gathered.failure) return Release(std::move(gathered.failure));
      return Finish(std::move(gathered.failure));
    }
    // The bodies gathered before a failure are converted all the same: converting document
    // by document, they would have been converted before the failure was met.
    gatherFailure_ = std::move(gathered.failure);
    std::vector<BodyWrite> read;
    read.reserve(gathered.bodies.size());
    for (std::size_t i = 0; i < gathered.bodies.size(); ++i) {
      read.push_back({gathered.first + i, std::move(gathered.bodies[i])});
    }
    bodyCount_ = gathered.first + gathered.bodies.size();
    Convert(std::move(read), kTriesAfterAChange);
  }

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
        self->RoundDone(true);
      } else {
        self->Write(std::move(*writes), triesLeft);
      }
    };
    runWork_(std::move(work), std::move(converted));
  }

  void Write(std::vector<BodyWrite> writes, int triesLeft) {
    document_.WriteBodies(
        std::move(writes), [self = shared_from_this(), triesLeft](PageDocument::Written written) {
          self->framesReloading_ += written.framesReloading;
          if (written.failure) {
            self->Finish(std::move(written.failure));
          } else if (written.changed.empty()) {
            self->RoundDone(false);
          } else if (triesLeft == 0) {
            self->Release(ConvertFailure{"変換の間にページが書き換え続けたため、" +
                                         KeptChanging(written.changed, self->bodyCount_) +
                                         "は変換せず、ページが書き換えたままにしました。"});
          } else {
            self->Convert(std::move(written.changed), triesLeft - 1);
          }
        });
  }

  // Everything read so far is written (or needed no write): on to the documents of frames the
  // writes made anew, if any. mustRelease: the page still keeps what was read.
  void RoundDone(bool mustRelease) {
    if (gatherFailure_ || framesReloading_ == 0) {
      if (mustRelease || framesReloading_ > 0) return Release(std::move(gatherFailure_));
      return Finish(std::move(gatherFailure_));
    }
    framesReloading_ = 0;
    if (reloadRoundsLeft_ == 0) {
      outcome_.left.push_back(
          {"", "変換で作り直されたフレームが、また作り直されたため、その先は変換していません。"});
      return Release(std::nullopt);
    }
    --reloadRoundsLeft_;
    document_.GatherReloadedFrames(
        [self = shared_from_this()](PageDocument::GatheredBodies gathered) {
          self->Gathered(std::move(gathered), true);
        });
  }

  void Finish(std::optional<ConvertFailure> failure) {
    outcome_.failure = std::move(failure);
    done_(std::move(outcome_));
  }

  // Ends the Convert with nothing (more) to write: the page forgets what it kept for it. Its
  // answer says nothing this Convert needs, so the Convert ends without waiting for it.
  void Release(std::optional<ConvertFailure> failure) {
    document_.WriteBodies({}, [](PageDocument::Written) {});
    Finish(std::move(failure));
  }

  PageDocument& document_;
  std::shared_ptr<const Pairs> pairs_;
  RunWork runWork_;
  ConvertDocumentDone done_;
  ConvertOutcome outcome_;
  std::optional<ConvertFailure> gatherFailure_;
  std::size_t bodyCount_ = 0;
  std::size_t framesReloading_ = 0;
  int reloadRoundsLeft_ = kReloadRounds;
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
