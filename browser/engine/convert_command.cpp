#include "browser/engine/convert_command.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#include "browser/engine/convert_document.h"
#include "browser/engine/dictionary_reader.h"

namespace vornel::browser {

namespace {
class EarlyReadDocument;
}  // namespace

struct ConvertCommand::State {
  SetStatus setStatus;
  ProcessPendingEvents processPendingEvents;
  platform::TextEncoding encoding;
  RunWork runWork;
  Pairs pairs;
  std::optional<ConvertFailure> lastFailure;
  bool loading = false;
  // The page of the latest Convert, kept until the next Run or Cancel so that its answers
  // can still arrive when the window handed over its only reference.
  std::shared_ptr<PageDocument> document;
  // Bumped by every Run that starts and by Cancel: a Convert whose number is no longer the
  // current one has been cancelled or superseded and must stay silent.
  std::uint64_t generation = 0;
  // Set when the latest Convert is cancelled or superseded, to stop its work, which may run
  // on another thread.
  std::shared_ptr<std::atomic<bool>> stopWork;
  // The latest Convert's early reading of the page, which may hold that Convert's wait for it.
  std::weak_ptr<EarlyReadDocument> earlyRead;

  // Cancels the latest Convert: its calls and answers are dropped, its work stops.
  void EndLatest();
};

namespace {

// Hands calls on to the window's document while their Convert is still the current one.
// A superseded Convert's calls are dropped; a document that has gone away is a failure.
class CurrentConvertDocument : public PageDocument {
 public:
  using IsCurrent = std::function<bool()>;

  CurrentConvertDocument(std::weak_ptr<PageDocument> document, IsCurrent isCurrent)
      : document_(std::move(document)), isCurrent_(std::move(isCurrent)) {}

  void GatherBodies(GatherDone done) override {
    if (!isCurrent_()) return;
    if (const auto document = document_.lock()) {
      document->GatherBodies(std::move(done));
    } else {
      done({{}, 0, {}, Gone()});
    }
  }

  void GatherReloadedFrames(GatherDone done) override {
    if (!isCurrent_()) return;
    if (const auto document = document_.lock()) {
      document->GatherReloadedFrames(std::move(done));
    } else {
      done({{}, 0, {}, Gone()});
    }
  }

  void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) override {
    if (!isCurrent_()) return;
    if (const auto document = document_.lock()) {
      document->WriteBodies(std::move(writes), std::move(done));
    } else {
      done({{}, 0, Gone()});
    }
  }

 private:
  static ConvertFailure Gone() { return {"変換の途中で文書がなくなりました。"}; }

  std::weak_ptr<PageDocument> document_;
  IsCurrent isCurrent_;
};

// Reads the page as soon as its Convert starts, while the dictionary loads, and hands that
// reading to the Convert's first GatherBodies, so that the Convert does not wait for the page
// after the load; every other call goes straight through.
class EarlyReadDocument : public PageDocument,
                          public std::enable_shared_from_this<EarlyReadDocument> {
 public:
  explicit EarlyReadDocument(std::shared_ptr<PageDocument> document)
      : document_(std::move(document)) {}

  void Start() {
    document_->GatherBodies([weak = weak_from_this()](GatheredBodies gathered) {
      if (const auto self = weak.lock()) self->Arrived(std::move(gathered));
    });
  }

  void GatherBodies(GatherDone done) override {
    if (handedOver_) return document_->GatherBodies(std::move(done));
    handedOver_ = true;
    if (gathered_) {
      GatheredBodies gathered = std::move(*gathered_);
      gathered_.reset();
      done(std::move(gathered));
    } else {
      waiting_ = std::move(done);
    }
  }

  void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) override {
    document_->WriteBodies(std::move(writes), std::move(done));
  }

  void GatherReloadedFrames(GatherDone done) override {
    document_->GatherReloadedFrames(std::move(done));
  }

  // Lets go of the Convert that waits for the reading (it holds this document, so that until
  // the page answers, the two would keep each other alive).
  void Drop() {
    waiting_ = nullptr;
    gathered_.reset();
  }

 private:
  void Arrived(GatheredBodies gathered) {
    if (!waiting_) {
      gathered_ = std::move(gathered);
      return;
    }
    const GatherDone done = std::move(waiting_);
    waiting_ = nullptr;
    done(std::move(gathered));
  }

  std::shared_ptr<PageDocument> document_;
  bool handedOver_ = false;
  std::optional<GatheredBodies> gathered_;
  GatherDone waiting_;
};

}  // namespace

void ConvertCommand::State::EndLatest() {
  ++generation;
  if (stopWork) stopWork->store(true);
  stopWork.reset();
  if (const auto early = earlyRead.lock()) early->Drop();
  earlyRead.reset();
}

namespace {

// The pairs a Convert applies to its page, apart from the window's, which a later Convert
// may load again before this page has answered.
std::shared_ptr<const Pairs> CopyOfValidPairs(const Pairs& pairs) {
  auto copy = std::make_shared<Pairs>();
  const auto count = static_cast<std::size_t>(pairs.Count);
  copy->Keys.assign(pairs.Keys.begin(), pairs.Keys.begin() + static_cast<std::ptrdiff_t>(count));
  copy->Values.assign(pairs.Values.begin(),
                      pairs.Values.begin() + static_cast<std::ptrdiff_t>(count));
  copy->Count = pairs.Count;
  return copy;
}

}  // namespace

std::u16string ConvertedStatusLeaving(std::size_t leftFrames) {
  std::u16string status(kStatusConverted);
  status += u"（";
  for (const char digit : std::to_string(leftFrames)) status += static_cast<char16_t>(digit);
  status += u" 個のフレームは変換していません）";
  return status;
}

std::string LeftFramesText(const std::vector<LeftDocument>& left) {
  std::string text = "変換しなかったフレーム:";
  for (const LeftDocument& document : left) {
    text += "\n・";
    if (!document.address.empty()) text += document.address + " ― ";
    text += document.reason;
  }
  return text;
}

std::u16string ConvertingStatusWithProgress(std::size_t done, std::size_t total) {
  const std::size_t percent = total == 0 ? 0 : std::min<std::size_t>(done, total) * 100 / total;
  std::u16string status(kStatusConverting);
  status += u' ';
  for (const char digit : std::to_string(percent)) status += static_cast<char16_t>(digit);
  status += u'%';
  return status;
}

ConvertCommand::ConvertCommand(SetStatus setStatus, ProcessPendingEvents processPendingEvents,
                               platform::TextEncoding encoding, RunWork runWork)
    : state_(std::make_shared<State>()) {
  state_->setStatus = std::move(setStatus);
  state_->processPendingEvents = std::move(processPendingEvents);
  state_->encoding = encoding;
  state_->runWork = runWork ? std::move(runWork) : RunWork(RunWorkAtOnce);
}

ConvertCommand::~ConvertCommand() {
  Cancel();
}

void ConvertCommand::Cancel() {
  state_->EndLatest();
  state_->document.reset();
}

bool ConvertCommand::IsLoading() const {
  return state_->loading;
}

const Pairs& ConvertCommand::pairs() const {
  return state_->pairs;
}

const std::optional<ConvertFailure>& ConvertCommand::lastFailure() const {
  return state_->lastFailure;
}

void ConvertCommand::Run(const std::filesystem::path& dictionary,
                         std::shared_ptr<PageDocument> document) {
  // Only this local reference is used from here on: the window, and this command with it,
  // may be destroyed while the load lets events run.
  const std::shared_ptr<State> state = state_;
  auto fail = [](State& s, ConvertFailure failure) {
    s.lastFailure = std::move(failure);
    if (s.setStatus) s.setStatus(kStatusFailed, s.lastFailure->reason);
  };

  if (state->loading) {
    // Refused before anything is touched: the running load goes on with its pairs.
    if (state->setStatus) {
      state->setStatus(kStatusFailed,
                       "この窓の辞書をまだ読み込んでいるため、変換を始められません。");
    }
    return;
  }
  state->EndLatest();
  const std::uint64_t generation = state->generation;
  const auto stopWork = std::make_shared<std::atomic<bool>>(false);
  state->stopWork = stopWork;
  state->document = document;
  state->lastFailure.reset();
  if (state->setStatus) state->setStatus(kStatusConverting, {});

  // The page's answers hold the state only weakly: the state holds the page.
  const std::weak_ptr<State> weakState = state;
  auto isCurrent = [weakState, generation] {
    const auto alive = weakState.lock();
    return alive && alive->generation == generation;
  };
  // The page is read while the dictionary loads.
  std::shared_ptr<EarlyReadDocument> page;
  if (document) {
    page = std::make_shared<EarlyReadDocument>(
        std::make_shared<CurrentConvertDocument>(document, isCurrent));
    state->earlyRead = page;
    page->Start();
  }

  state->loading = true;
  std::optional<ConvertFailure> failure = ReadDictionary(
      dictionary, state->pairs,
      [state, generation] {
        // A copy, so that the window may drop its own while it processes events.
        const ProcessPendingEvents process = state->processPendingEvents;
        if (process) process();
        return state->generation == generation;
      },
      state->encoding);
  state->loading = false;
  if (state->generation != generation) return;
  if (failure) {
    // Nothing is written: the page forgets what it read.
    if (page) page->WriteBodies({}, [](PageDocument::Written) {});
    return fail(*state, std::move(*failure));
  }
  if (!page) return fail(*state, {"変換する文書がありません。"});

  // The work stops once this Convert is no longer the current one; a runner is only asked
  // while it is, so a window's runner is never called after the window has gone.
  RunWork runWork = [runner = state->runWork, stopWork, isCurrent](Work work, WorkDone workDone) {
    if (!isCurrent()) return;
    runner(
        [work = std::move(work), stopWork](const ProgressFn& progress) {
          return work([&progress, &stopWork](std::size_t done, std::size_t total) {
            return !stopWork->load() && progress(done, total);
          });
        },
        std::move(workDone));
  };
  ConvertDocument(*page, CopyOfValidPairs(state->pairs), std::move(runWork),
                  [weakState, generation, page, fail](ConvertOutcome outcome) {
                    const auto alive = weakState.lock();
                    if (!alive || alive->generation != generation) return;
                    if (outcome.failure) {
                      if (!outcome.left.empty()) {
                        outcome.failure->reason += "\n" + LeftFramesText(outcome.left);
                      }
                      return fail(*alive, std::move(*outcome.failure));
                    }
                    if (!alive->setStatus) return;
                    if (outcome.left.empty()) {
                      alive->setStatus(kStatusConverted, {});
                    } else {
                      alive->setStatus(ConvertedStatusLeaving(outcome.left.size()),
                                       LeftFramesText(outcome.left));
                    }
                  });
}

}  // namespace vornel::browser
