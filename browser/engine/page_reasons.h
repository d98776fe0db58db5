#pragma once

#include <string>
#include <string_view>

namespace vornel::browser {

// The Japanese sentence (UTF-8) for a reason code that the page's DOM script gives: why a
// frame was left as it was ("other-origin", "sandboxed", "no-body", "no-document",
// "not-loaded") or why a read or write failed ("too-late", "read-lost", "gone", "moved",
// "unknown-operation", "script:" and the name of the error the page threw). A code it does not
// know still gives a Japanese sentence, naming the code.
std::string PageReasonText(std::string_view code);

}  // namespace vornel::browser
