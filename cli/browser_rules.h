#pragma once

#include <string>

#include "browser/engine/convert_command.h"
#include "cli/batch_conversion.h"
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

}  // namespace vornel::cli
