/*
 * Turns a dictionary argument into a text conversion using the browser's rules. The pairs are read
 * once, and reading failures throw BrowserDictionaryError. The returned function converts UTF-8
 * text through UTF-16 for the browser engine.
 */
#include "cli/browser_rules.h"

#include <filesystem>
#include <memory>

#include "browser/engine/apply_pairs.h"
#include "browser/engine/dictionary_reader.h"
#include "cli/dictionary_argument.h"
#include "platform/text_codec.h"

namespace vornel::cli {

TextConversion LoadBrowserRules(std::string_view dictionaryArgument,
                                const platform::TextEncoding& encoding) {
  const std::filesystem::path path = ResolveDictionaryArgument(dictionaryArgument);
  // The shared pointer keeps the pairs alive for as long as any copy of the returned function
  // exists.
  auto pairs = std::make_shared<browser::Pairs>();
  if (auto failure = browser::ReadDictionary(path, *pairs, {}, encoding)) {
    throw BrowserDictionaryError(failure->reason);
  }
  return [pairs](std::string& text) {
    std::u16string html = platform::Utf8ToUtf16(text);
    browser::ApplyPairs(html, *pairs);
    text = platform::Utf16ToUtf8(html);
  };
}

}  // namespace vornel::cli
