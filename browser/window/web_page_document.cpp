#include "browser/window/web_page_document.h"

#include <QFile>
#include <QVariantList>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "browser/window/script_literal.h"

namespace vornel::browser {

namespace {

const QString& DomAccessScript() {
  static const QString script = [] {
    QFile file(QStringLiteral(":/vornelnav/dom_access.js"));
    if (!file.open(QIODevice::ReadOnly)) {
      qFatal("vornelnav: the DOM access script is missing from the program's resources");
    }
    return QString::fromUtf8(file.readAll());
  }();
  return script;
}

std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

// The failure a script answer carries, if any. An answer that is not what the script
// returns (the script threw, the page went away) is a failure as well.
std::optional<ConvertFailure> FailureOf(const QVariant& result) {
  if (result.typeId() != QMetaType::QVariantMap) {
    return ConvertFailure{"ページの文書を操作できませんでした（スクリプトが応答しませんでした）。"};
  }
  const QString failure = result.toMap().value(QStringLiteral("failure")).toString();
  if (failure.isEmpty()) {
    return std::nullopt;
  }
  return ConvertFailure{"ページの文書を操作できませんでした: " + failure.toStdString()};
}

}  // namespace

WebPageDocument::WebPageDocument(QWebEnginePage* page)
    : page_(page), alive_(std::make_shared<char>()) {}

WebPageDocument::~WebPageDocument() = default;

void WebPageDocument::runDomScript(const QString& arguments, ScriptAnswer answer) {
  if (page_.isNull()) {
    answer(QVariant());
    return;
  }
  std::weak_ptr<char> alive = alive_;
  page_->runJavaScript(DomAccessScript() + arguments, QWebEngineScript::ApplicationWorld,
                       [alive, answer = std::move(answer)](const QVariant& result) {
                         if (!alive.expired()) {
                           answer(result);
                         }
                       });
}

void WebPageDocument::GatherBodies(GatherDone done) {
  ++gatherToken_;
  const QString arguments = QStringLiteral("(\"gather\", %1, null)").arg(gatherToken_);
  runDomScript(arguments, [done = std::move(done)](const QVariant& result) {
    GatheredBodies gathered;
    gathered.failure = FailureOf(result);
    if (result.typeId() == QMetaType::QVariantMap) {
      const QVariantList bodies = result.toMap().value(QStringLiteral("bodies")).toList();
      gathered.bodies.reserve(static_cast<std::size_t>(bodies.size()));
      for (const QVariant& body : bodies) {
        gathered.bodies.push_back(ToU16(body.toString()));
      }
    }
    done(std::move(gathered));
  });
}

void WebPageDocument::WriteBodies(std::vector<std::u16string> bodies, WriteDone done) {
  QString arguments = QStringLiteral("(\"write\", %1, [").arg(gatherToken_);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (i > 0) {
      arguments += u',';
    }
    const std::u16string literal = ScriptStringLiteral(bodies[i]);
    arguments += QString::fromUtf16(literal.data(), static_cast<qsizetype>(literal.size()));
  }
  arguments += QStringLiteral("])");
  runDomScript(arguments,
               [done = std::move(done)](const QVariant& result) { done(FailureOf(result)); });
}

}  // namespace vornel::browser
