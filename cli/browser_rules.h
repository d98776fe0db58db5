#pragma once

#include "cli/batch_conversion.h"

namespace vornel::cli {

// What vornel prints first when a conversion with the browser's rules fails, as the
// browser's status line does.
inline constexpr const char* kBrowserFailureText = "エラーによって処理を中断しました。";

// A dictionary that the browser's reader could not read; the message names the file and
// the reason (the line, the bytes, the open failure).
class BrowserDictionaryError : public RunError {
 public:
  using RunError::RunError;
};

}  // namespace vornel::cli
