/*
 * Talks to the page through one bundled DOM script: each call appends an operation name, the
 * current gather token and a deadline, then reads the QVariant answer back into GatheredBodies or
 * Written. GatherBodies bumps the token and records the bodies read in read_. WriteBodies sends
 * each write either whole or as a plan against read_, then records what the page reports changed,
 * and GatherReloadedFrames polls until frames rebuilt by a write have loaded. Answers carrying an
 * older token leave read_ alone, and every answer passes through runDomScript, which delivers it
 * once, within answerBound_, and never after this object is gone.
 */
#include "browser/window/web_page_document.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "browser/engine/page_reasons.h"
#include "browser/engine/partial_body_write.h"
#include "browser/window/script_literal.h"

namespace vornel::browser {

namespace {

const std::u16string& DomAccessScript() {
  // Read from the resources on first use and kept for the life of the process; a missing resource
  // ends the program through qFatal.
  static const std::u16string script = [] {
    QFile file(QStringLiteral(":/vornelnav/dom_access.js"));
    if (!file.open(QIODevice::ReadOnly)) {
      qFatal("vornelnav: the DOM access script is missing from the program's resources");
    }
    return QString::fromUtf8(file.readAll()).toStdU16String();
  }();
  return script;
}

void AppendNumber(std::u16string& out, long long number) {
  // std::to_string yields only ASCII digits and a minus sign, so each char widens directly to one
  // code unit.
  for (const char digit : std::to_string(number)) out += static_cast<char16_t>(digit);
}

// HTML as the script hands it over: a string, or, when it holds lone surrogates (which the
// way back cannot carry), {html, surrogates: [position, code unit, ...]} with U+FFFD in
// their places. Nothing when the answer is neither.
std::optional<std::u16string> HtmlOf(const QVariant& answer) {
  if (answer.typeId() == QMetaType::QString) {
    return answer.toString().toStdU16String();
  }
  if (answer.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = answer.toMap();
  std::u16string html = map.value(QStringLiteral("html")).toString().toStdU16String();
  const QVariantList surrogates = map.value(QStringLiteral("surrogates")).toList();
  for (qsizetype i = 0; i + 1 < surrogates.size(); i += 2) {
    const auto position = surrogates[i].toLongLong();
    const auto unit = surrogates[i + 1].toUInt();
    // A position outside the HTML, or a value wider than one code unit, makes the whole answer
    // unreadable instead of being written.
    if (position < 0 || static_cast<std::size_t>(position) >= html.size() || unit > 0xFFFF) {
      return std::nullopt;
    }
    html[static_cast<std::size_t>(position)] = static_cast<char16_t>(unit);
  }
  return html;
}

// The failure a script answer carries, if any. An answer that is not what the script
// returns (the script threw, the page went away) is a failure as well.
std::optional<ConvertFailure> FailureOf(const QVariant& result) {
  // Anything but a map counts as the script not answering, including the empty QVariant that
  // runDomScript gives when the page is gone.
  if (result.typeId() != QMetaType::QVariantMap) {
    return ConvertFailure{"ページの文書を操作できませんでした（スクリプトが応答しませんでした）。"};
  }
  const QString failure = result.toMap().value(QStringLiteral("failure")).toString();
  // An empty or absent failure field means success; otherwise the code is turned into its reason
  // text.
  if (failure.isEmpty()) {
    return std::nullopt;
  }
  return ConvertFailure{PageReasonText(failure.toStdString())};
}

// The frames the script left, from its list of addresses and reason codes.
std::vector<LeftDocument> LeftOf(const QVariant& result) {
  std::vector<LeftDocument> left;
  const QVariantList skipped = result.toMap().value(QStringLiteral("skipped")).toList();
  // Entries come as address, reason pairs; an odd last entry is dropped.
  for (qsizetype i = 0; i + 1 < skipped.size(); i += 2) {
    left.push_back({skipped[i].toString().toStdString(),
                    PageReasonText(skipped[i + 1].toString().toStdString())});
  }
  return left;
}

// Each edit becomes segment, readStart, readEnd and then the converted text as an expression;
// readOffset shifts the read positions, so an offset of 100 with a text read at 3..7 writes
// 103,107.
void AppendTextEdits(std::u16string& script, const std::vector<TextEdit>& texts,
                     std::size_t readOffset, std::u16string_view converted) {
  script += u'[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const TextEdit& text = texts[i];
    if (i > 0) script += u',';
    for (const std::size_t number :
         {text.segment, readOffset + text.readStart, readOffset + text.readEnd}) {
      AppendNumber(script, static_cast<long long>(number));
      script += u',';
    }
    AppendScriptStringExpression(
        script, converted.substr(text.convertedStart, text.convertedEnd - text.convertedStart));
  }
  script += u']';
}

ConvertFailure Garbled() {
  return {"ページの文書を操作できませんでした（スクリプトの答えが読めませんでした）。"};
}

}  // namespace

// alive_ serves only as a lifetime marker: its value is never read, and the weak copies taken from
// it expire with this object.
WebPageDocument::WebPageDocument(QWebEnginePage* page, std::chrono::milliseconds answerBound)
    : page_(page), answerBound_(answerBound), alive_(std::make_shared<char>()) {}

WebPageDocument::~WebPageDocument() = default;

// The result is the script source followed by ("operation", token, deadline; each caller appends
// its last argument and the closing parenthesis.
std::u16string WebPageDocument::ScriptStart(std::u16string_view operation) const {
  std::u16string script = DomAccessScript();
  script += u"(\"";
  script += operation;
  script += u"\", ";
  AppendNumber(script, static_cast<long long>(gatherToken_));
  script += u", ";
  // The deadline is wall-clock time plus answerBound_, the same bound after which runDomScript
  // answers with a failure.
  AppendNumber(script, QDateTime::currentMSecsSinceEpoch() + answerBound_.count());
  return script;
}

void WebPageDocument::runDomScript(std::u16string script, ScriptAnswer answer) {
  // Without a page the answer comes at once, as an empty QVariant that FailureOf reads as no
  // answer.
  if (page_.isNull()) {
    answer(QVariant());
    return;
  }
  // Whichever comes first, the page's answer or the bound, answers; the other is dropped.
  auto pending = std::make_shared<ScriptAnswer>(std::move(answer));
  std::weak_ptr<char> alive = alive_;
  // The timer and the page both call this; the first call moves the callback out and nulls it, so
  // the second finds it empty, and a call after destruction is dropped by the weak reference.
  const auto answerOnce = [alive, pending](const QVariant& result) {
    if (alive.expired() || !*pending) return;
    const ScriptAnswer take = std::move(*pending);
    *pending = nullptr;
    take(result);
  };
  // The timeout answers with a failure map, so it follows the same path as a failure the script
  // reports; 120000 ms reads as 120 seconds.
  QTimer::singleShot(answerBound_, [answerOnce, seconds = answerBound_.count() / 1000] {
    answerOnce(
        QVariantMap{{QStringLiteral("failure"),
                     QStringLiteral("ページが %1 秒たっても応答しませんでした。").arg(seconds)}});
  });
  // ApplicationWorld keeps the DOM script's variables and observers apart from the page's own
  // scripts.
  page_->runJavaScript(QString::fromStdU16String(script), QWebEngineScript::ApplicationWorld,
                       answerOnce);
}

void WebPageDocument::GatherBodies(GatherDone done) {
  // The new token marks earlier gathers, writes and reload polls as stale, so their late answers
  // leave read_ untouched.
  ++gatherToken_;
  // Cleared at once, so a write issued before this gather answers sends whole HTML rather than a
  // plan against old text.
  read_.clear();
  std::u16string script = ScriptStart(u"gather");
  script += u", null)";
  // Capturing this raw is guarded by the alive check in runDomScript, which keeps this lambda from
  // running after destruction.
  runDomScript(std::move(script), [this, token = gatherToken_,
                                   done = std::move(done)](const QVariant& result) {
    GatheredBodies gathered;
    gathered.failure = FailureOf(result);
    gathered.left = LeftOf(result);
    if (result.typeId() == QMetaType::QVariantMap) {
      const QVariantList bodies = result.toMap().value(QStringLiteral("bodies")).toList();
      gathered.bodies.reserve(static_cast<std::size_t>(bodies.size()));
      for (const QVariant& body : bodies) {
        std::optional<std::u16string> html = HtmlOf(body);
        if (!html) {
          // One unreadable body fails the whole gather; the bodies before it stay in gathered, and
          // none after it are read.
          gathered.failure = Garbled();
          break;
        }
        gathered.bodies.push_back(std::move(*html));
      }
    }
    // Only the latest gather sets read_, and runOfNodes_ marks each of its indices as a whole
    // body.
    if (token == gatherToken_) {
      read_ = gathered.bodies;
      runOfNodes_.assign(read_.size(), false);
    }
    done(std::move(gathered));
  });
}

void WebPageDocument::AppendBodyHtml(std::u16string& script, const BodyWrite& write) const {
  // An index the last gather did not read has nothing to plan against, so its HTML goes whole.
  if (write.index >= read_.size()) {
    AppendScriptStringExpression(script, write.html);
    return;
  }
  const std::u16string& read = read_[write.index];
  // A touched run is only text-edited or sent whole; it is never split into partial runs.
  if (runOfNodes_[write.index]) {
    // A run of nodes the page touched: its text nodes are changed in place when only text
    // changed, or it is parsed anew.
    const std::optional<std::vector<TextEdit>> texts = PlanTextEdits(read, write.html);
    if (!texts) {
      AppendScriptStringExpression(script, write.html);
      return;
    }
    script += u"{texts:";
    AppendTextEdits(script, *texts, 0, write.html);
    script += u'}';
    return;
  }
  const std::optional<PartialBodyWrite> runs = PlanPartialBodyWrite(read, write.html);
  if (!runs) {
    AppendScriptStringExpression(script, write.html);
    return;
  }
  // readLength is the length of the HTML the plan was made from; each parent then goes as its
  // element count followed by its index path.
  script += u"{readLength:";
  AppendNumber(script, static_cast<long long>(read.size()));
  script += u",parents:[";
  for (std::size_t i = 0; i < runs->parents.size(); ++i) {
    if (i > 0) script += u',';
    script += u'[';
    AppendNumber(script, static_cast<long long>(runs->parents[i].elementCount));
    for (const std::size_t index : runs->parents[i].path) {
      script += u',';
      AppendNumber(script, static_cast<long long>(index));
    }
    script += u']';
  }
  script += u"],edits:[";
  for (std::size_t i = 0; i < runs->edits.size(); ++i) {
    const BodyEdit& edit = runs->edits[i];
    if (i > 0) script += u',';
    // Each edit is five numbers, then either an empty string and a list of text edits, or the
    // run's HTML and 0.
    for (const std::size_t number :
         {edit.parent, edit.fromBoundary, edit.toBoundary, edit.readStart, edit.readEnd}) {
      AppendNumber(script, static_cast<long long>(number));
      script += u',';
    }
    // A run that changed only text goes as its texts: the page makes its HTML from them.
    const std::optional<std::vector<TextEdit>> texts = PlanTextEdits(
        std::u16string_view(read).substr(edit.readStart, edit.readEnd - edit.readStart), edit.html);
    if (texts) {
      script += u"\"\",";
      // The text edits were planned on the run's slice of read, so edit.readStart shifts them back
      // to positions in the whole body.
      AppendTextEdits(script, *texts, edit.readStart, edit.html);
    } else {
      AppendScriptStringExpression(script, edit.html);
      script += u",0";
    }
  }
  script += u"]}";
}

void WebPageDocument::WriteBodies(std::vector<BodyWrite> writes, WriteDone done) {
  std::u16string script = ScriptStart(u"write");
  script += u", [";
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i > 0) script += u',';
    AppendNumber(script, static_cast<long long>(writes[i].index));
    script += u',';
    AppendBodyHtml(script, writes[i]);
  }
  script += u"])";
  // Cleared once the script holds all its HTML, which frees these copies before the page answers.
  writes.clear();
  // The token captured here is that of the gather the plans were made against; after a newer
  // gather this answer leaves read_ alone.
  runDomScript(std::move(script), [this, token = gatherToken_,
                                   done = std::move(done)](const QVariant& result) {
    Written written;
    written.failure = FailureOf(result);
    if (!written.failure) {
      // A negative or missing reloading count reads as 0.
      written.framesReloading = static_cast<std::size_t>(
          std::max(0LL, result.toMap().value(QStringLiteral("reloading")).toLongLong()));
      const QVariantList changed = result.toMap().value(QStringLiteral("changed")).toList();
      for (qsizetype i = 0; i + 1 < changed.size(); i += 2) {
        std::optional<std::u16string> html = HtmlOf(changed[i + 1]);
        const auto index = changed[i].toLongLong();
        // One bad entry discards every change, so read_ never takes only part of them, and the
        // answer counts as failed.
        if (!html || index < 0) {
          written.failure = Garbled();
          written.changed.clear();
          break;
        }
        written.changed.push_back({static_cast<std::size_t>(index), std::move(*html)});
      }
    }
    // What the page changed counts as read, in the page as here; an answer without changes
    // has made the page forget what it read.
    if (token == gatherToken_) {
      // A failed answer lands here too, so after a failure every body goes whole until the next
      // gather.
      if (written.changed.empty() && written.framesReloading == 0) {
        read_.clear();
        runOfNodes_.clear();
      }
      for (const BodyWrite& body : written.changed) {
        // An index past the bodies read is a run of nodes the page touched.
        if (body.index >= read_.size()) {
          // New indices between the old end and this one are marked as runs as well, while an
          // index already read keeps its flag.
          read_.resize(body.index + 1);
          runOfNodes_.resize(body.index + 1, true);
        }
        read_[body.index] = body.html;
      }
    }
    done(std::move(written));
  });
}

}  // namespace vornel::browser

namespace vornel::browser {

// The give-up time is fixed once here, so every poll of this call shares the same kReloadWait
// deadline.
void WebPageDocument::GatherReloadedFrames(GatherDone done) {
  askReloaded(QDateTime::currentMSecsSinceEpoch() + kReloadWait.count(), std::move(done));
}

void WebPageDocument::askReloaded(qint64 giveUpAt, GatherDone done) {
  const bool giveUp = QDateTime::currentMSecsSinceEpoch() >= giveUpAt;
  std::u16string script = ScriptStart(u"reloaded");
  // The last argument tells the script whether to stop waiting and report what has loaded.
  script += giveUp ? u", true)" : u", false)";
  runDomScript(std::move(script), [this, token = gatherToken_, giveUpAt,
                                   alive = std::weak_ptr(alive_),
                                   done = std::move(done)](const QVariant& result) mutable {
    // Only an explicit waiting answer polls again; a failure or a timeout answer is not waiting,
    // so it ends the loop.
    if (result.toMap().value(QStringLiteral("waiting")).toBool()) {
      // The frames are still loading: asked again a little later.
      QTimer::singleShot(kReloadPoll, [this, alive, giveUpAt, done = std::move(done)]() mutable {
        if (alive.expired()) return;
        askReloaded(giveUpAt, std::move(done));
      });
      return;
    }
    GatheredBodies gathered;
    gathered.failure = FailureOf(result);
    gathered.left = LeftOf(result);
    const QVariantMap map = result.toMap();
    // first is the index the first reloaded body takes in read_, and the bodies after it fill
    // consecutive indices.
    gathered.first =
        static_cast<std::size_t>(std::max(0LL, map.value(QStringLiteral("first")).toLongLong()));
    for (const QVariant& body : map.value(QStringLiteral("bodies")).toList()) {
      std::optional<std::u16string> html = HtmlOf(body);
      if (!html) {
        gathered.failure = Garbled();
        break;
      }
      gathered.bodies.push_back(std::move(*html));
    }
    // A stale token or an empty list still reaches done, but leaves read_ as it was.
    if (token == gatherToken_ && !gathered.bodies.empty()) {
      const std::size_t end = gathered.first + gathered.bodies.size();
      // read_ grows to cover the new indices, and each reloaded index is marked as a whole body
      // even if it was a run before.
      if (read_.size() < end) {
        read_.resize(end);
        runOfNodes_.resize(end, false);
      }
      for (std::size_t i = 0; i < gathered.bodies.size(); ++i) {
        read_[gathered.first + i] = gathered.bodies[i];
        runOfNodes_[gathered.first + i] = false;
      }
    }
    done(std::move(gathered));
  });
}

}  // namespace vornel::browser
