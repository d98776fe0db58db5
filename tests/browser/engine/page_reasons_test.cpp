#include "browser/engine/page_reasons.h"

#include <gtest/gtest.h>

#include <string>

namespace vornel::browser {
namespace {

// Whether text holds a run of ASCII letters of at least this length (an English word; the
// texts name HTML terms such as "body" and "SVG").
bool HasAsciiWord(const std::string& text, std::size_t length) {
  std::size_t run = 0;
  for (const char c : text) {
    run = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? run + 1 : 0;
    if (run >= length) return true;
  }
  return false;
}

TEST(PageReasonText, EveryCodeOfThePageScriptReadsInJapanese) {
  for (const char* code : {"other-origin", "sandboxed", "no-body", "no-document", "not-loaded",
                           "too-late", "read-lost", "gone", "moved", "unknown-operation",
                           "script:SecurityError", "script:QuotaExceededError"}) {
    const std::string text = PageReasonText(code);
    EXPECT_FALSE(HasAsciiWord(text, 5)) << code << ": " << text;
    EXPECT_TRUE(text.ends_with("。")) << code << ": " << text;
  }
  EXPECT_NE(PageReasonText("other-origin"), PageReasonText("sandboxed"));
  // An error or a code it does not know is named in a Japanese sentence.
  EXPECT_EQ(PageReasonText("script:TypeError"),
            "ページの文書の操作がエラー (TypeError) で失敗しました。");
  EXPECT_EQ(PageReasonText("odd"), "ページの文書を操作できませんでした（odd）。");
}

}  // namespace
}  // namespace vornel::browser
