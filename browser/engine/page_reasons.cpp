/*
 * Turns a page's reason code into a Japanese sentence. Known codes are looked up in a fixed table,
 * "script:" codes name the thrown error, and any other code is echoed inside a general sentence.
 */
#include "browser/engine/page_reasons.h"

#include <array>
#include <utility>

namespace vornel::browser {

std::string PageReasonText(std::string_view code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kReasons = {{
      {"other-origin", "別のオリジンの文書なので、読み書きできません。"},
      {"sandboxed", "サンドボックス化されたフレームなので、読み書きできません。"},
      {"no-body", "本文 (body) のない文書です（SVG 画像など）。"},
      {"no-document", "フレームに文書がありません。"},
      {"not-loaded", "変換で作り直されたフレームが、時間内に読み込みを終えませんでした。"},
      {"too-late", "ページの応答が遅すぎたため、何もしませんでした。"},
      {"read-lost", "読み取った後にページが変わりました。"},
      {"gone", "読み取った後に文書が変わりました（フレームが移動したか、ページが替わりました）。"},
      {"moved", "ページの要素が、読み取ったときの位置にありません。"},
      {"unknown-operation", "ページの文書に不明な操作を求めました。"},
  }};
  // This is a linear search over ten entries, and because every code in the table is distinct, the
  // order of the entries does not matter.
  for (const auto& [known, text] : kReasons) {
    if (code == known) return std::string(text);
  }
  constexpr std::string_view kScript = "script:";
  if (code.starts_with(kScript)) {
    const std::string_view name = code.substr(kScript.size());
    if (name == "SecurityError") return "ページがセキュリティ上の理由で操作を拒みました。";
    if (name == "QuotaExceededError") return "ページのメモリーが足りませんでした。";
    return "ページの文書の操作がエラー (" + std::string(name) + ") で失敗しました。";
  }
  // Example: the code "x" gives the general sentence ending in （x）, so an unknown code still shows
  // in the text.
  return "ページの文書を操作できませんでした（" + std::string(code) + "）。";
}

}  // namespace vornel::browser
