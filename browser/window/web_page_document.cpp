#include "browser/window/web_page_document.h"

#include <optional>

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
  if (result.typeId() != QMetaType::QVariantMap) {
    return ConvertFailure{"ページの文書を操作できませんでした（スクリプトが応答しませんでした）。"};
  }
  const QString failure = result.toMap().value(QStringLiteral("failure")).toString();
  if (failure.isEmpty()) {
    return std::nullopt;
  }
  return ConvertFailure{"ページの文書を操作できませんでした: " + failure.toStdString()};
}

ConvertFailure Garbled() {
  return {"ページの文書を操作できませんでした（スクリプトの答えが読めませんでした）。"};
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
        std::optional<std::u16string> html = HtmlOf(body);
        if (!html) {
          gathered.failure = Garbled();
          break;
        }
        gathered.bodies.push_back(std::move(*html));
      }
    }
    done(std::move(gathered));
  });
}

void WebPageDocument::WriteBodies(std::vector<BodyWrite> writes, WriteDone done) {
  QString arguments = QStringLiteral("(\"write\", %1, [").arg(gatherToken_);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i > 0) {
      arguments += u',';
    }
    arguments += QString::number(writes[i].index);
    arguments += u',';
    const std::u16string html = ScriptStringExpression(writes[i].html);
    arguments += QString::fromUtf16(html.data(), static_cast<qsizetype>(html.size()));
  }
  arguments += QStringLiteral("])");
  runDomScript(arguments, [done = std::move(done)](const QVariant& result) {
    Written written;
    written.failure = FailureOf(result);
    if (!written.failure) {
      const QVariantList changed = result.toMap().value(QStringLiteral("changed")).toList();
      for (qsizetype i = 0; i + 1 < changed.size(); i += 2) {
        std::optional<std::u16string> html = HtmlOf(changed[i + 1]);
        const auto index = changed[i].toLongLong();
        if (!html || index < 0) {
          written.failure = Garbled();
          written.changed.clear();
          break;
        }
        written.changed.push_back({static_cast<std::size_t>(index), std::move(*html)});
      }
    }
    done(std::move(written));
  });
}

}  // namespace vornel::browser
