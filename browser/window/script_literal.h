#pragma once

#include <string>
#include <string_view>

namespace vornel::browser {

// The text as a double-quoted JavaScript string literal that evaluates to exactly the same
// UTF-16 code units. Quotes, backslashes, control characters, line and paragraph separators
// and every surrogate (paired or lone) are written as escapes, so page HTML of any content
// can be handed to a script without breaking out of the literal or being altered.
// Example: a"b<NEWLINE> gives "a\"b\u000a".
std::u16string ScriptStringLiteral(std::u16string_view text);

}  // namespace vornel::browser
