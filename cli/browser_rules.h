#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "browser/engine/convert_command.h"
#include "cli/batch_conversion.h"
#include "platform/code_page.h"
#include "platform/text_codec.h"

namespace vornel::cli {

// What vornel prints first when a conversion with the browser's rules fails: the browser's
// own status text.
inline const std::string kBrowserFailureText = platform::Utf16ToUtf8(browser::kStatusFailed);

// A dictionary that the browser's reader could not read; the message names the file and
// the reason (the line, the bytes, the open failure).
class BrowserDictionaryError : public RunError {
 public:
  using RunError::RunError;
};

// Converts one decoded text in place.
using TextConversion = std::function<void(std::string& text)>;

// Reads the dictionary that the argument names (as LoadDictionaryArgument finds it) with the
// browser's rules and returns the conversion the browser applies to a body's HTML: the text
// as UTF-16, one ReplaceText per pair in file order. Throws BrowserDictionaryError when the
// browser would stop with its failure status.
// Example: with the line "a b\tc", "a" becomes "b\tc".
TextConversion LoadBrowserRules(std::string_view dictionaryArgument,
                                const platform::TextEncoding& encoding);

}  // namespace vornel::cli
