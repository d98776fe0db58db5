#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QVariant>

#include "browser/engine/page_document.h"

class QWebEnginePage;

namespace vornel::browser {

// The document of a live Qt WebEngine page, reached through scripts that run in an isolated
// world (the page's own scripts cannot interfere) and answer asynchronously: nothing here
// waits in a nested event loop. Frames and inline frames are followed through each
// window's frames collection to any depth; a frame of another origin or a sandbox cannot be
// reached, and is left and reported with the documents that have no body. Anything that goes
// wrong in the page comes back as a failure, its reason in Japanese (PageReasonText).
//
// Each body is watched from its reading on (a MutationObserver in the isolated world), so a
// change the page makes before the write, however small, is seen without reading the body
// again; the HTML travels with its lone surrogates intact. A body the page changed has the
// runs of nodes the page did not touch written; the runs it touched are reported as changed,
// each under an index of its own.
//
// A body whose conversion changed only some of its nodes is written as the runs of nodes that
// changed (PlanPartialBodyWrite), which the page parses far faster than the whole body (a
// run that changed only text has its text nodes' data set, parsing nothing); the
// page checks that the body's HTML is then exactly the converted HTML, and writes the whole
// otherwise. The nodes that did not change stay as they were (with what the page's scripts
// attached to them, and the text a user typed into them).
//
// Answers that arrive after this object is gone are dropped, so its owner may be destroyed
// while a call is pending. A call made after the page is gone answers at once with a
// failure.
//
// Every call answers within answerBound: a page whose own scripts never return, or whose
// renderer stopped, answers with a failure then, and its late answer is dropped. A write that
// has not begun in the page by then is not made at all, so that a Convert reported as failed
// does not change the page afterwards.
class WebPageDocument : public PageDocument {
 public:
  static constexpr std::chrono::milliseconds kDefaultAnswerBound{120000};
  // How long frames made anew by a write may take to load, and how often they are looked at.
  static constexpr std::chrono::milliseconds kReloadWait{8000};
  static constexpr std::chrono::milliseconds kReloadPoll{100};

  explicit WebPageDocument(QWebEnginePage* page,
                           std::chrono::milliseconds answerBound = kDefaultAnswerBound);
  ~WebPageDocument() override;

  void GatherBodies(GatherDone done) override;
  void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) override;
  void GatherReloadedFrames(GatherDone done) override;

 private:
  using ScriptAnswer = std::function<void(const QVariant& result)>;
  // Runs the DOM script with the arguments that follow its source in script (see
  // ScriptStart), answering once: with the script's result, or with a failure when the page
  // stays silent past answerBound_.
  void runDomScript(std::u16string script, ScriptAnswer answer);
  // The DOM script's source and the start of its arguments: operation, token and the time
  // (milliseconds since the epoch) after which it must not start its work.
  std::u16string ScriptStart(std::u16string_view operation) const;

  // Asks the page for the documents of frames made anew until they have loaded, or, from
  // giveUpAt (milliseconds since the epoch) on, for what there is.
  void askReloaded(qint64 giveUpAt, GatherDone done);

  // Appends the write's HTML as the DOM script takes it: the runs of nodes that changed, or
  // the whole HTML.
  void AppendBodyHtml(std::u16string& script, const BodyWrite& write) const;

  QPointer<QWebEnginePage> page_;
  std::chrono::milliseconds answerBound_;
  std::uint64_t gatherToken_ = 0;
  // The HTML of each body of the last GatherBodies, as the page keeps it for the write.
  std::vector<std::u16string> read_;
  // Whether each index of read_ is a run of a body's nodes rather than a body.
  std::vector<bool> runOfNodes_;
  // Expires with this object; pending answers hold only a weak reference.
  std::shared_ptr<char> alive_;
};

}  // namespace vornel::browser
