#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>
#include <QString>
#include <QVariant>

#include "browser/engine/page_document.h"

class QWebEnginePage;

namespace vornel::browser {

// The document of a live Qt WebEngine page, reached through scripts that run in an isolated
// world (the page's own scripts cannot interfere) and answer asynchronously: nothing here
// waits in a nested event loop. Frames and inline frames are followed through each
// window's frames collection to any depth; a frame of another origin cannot be reached and
// is a failure. Anything that goes wrong in the page comes back as a failure.
//
// Each body is watched from its reading on (a MutationObserver in the isolated world), so a
// change the page makes before the write, however small, is seen without reading the body
// again; the HTML travels with its lone surrogates intact.
//
// Answers that arrive after this object is gone are dropped, so its owner may be destroyed
// while a call is pending. A call made after the page is gone answers at once with a
// failure.
class WebPageDocument : public PageDocument {
 public:
  explicit WebPageDocument(QWebEnginePage* page);
  ~WebPageDocument() override;

  void GatherBodies(GatherDone done) override;
  void WriteBodies(std::vector<BodyWrite> writes, WriteDone done) override;

 private:
  using ScriptAnswer = std::function<void(const QVariant& result)>;
  void runDomScript(const QString& arguments, ScriptAnswer answer);

  QPointer<QWebEnginePage> page_;
  std::uint64_t gatherToken_ = 0;
  // Expires with this object; pending answers hold only a weak reference.
  std::shared_ptr<char> alive_;
};

}  // namespace vornel::browser
