#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornel::browser {

// The text as a double-quoted JavaScript string literal that evaluates to exactly the same
// UTF-16 code units. Quotes, backslashes, control characters, line and paragraph separators
// and every surrogate (paired or lone) are written as escapes, so page HTML of any content
// can be handed to a script without breaking out of the literal or being altered.
// Example: a"b<NEWLINE> gives "a\"b\u000a".
std::u16string ScriptStringLiteral(std::u16string_view text);

// A JavaScript expression that evaluates to exactly the text: its literal when the text is
// at most pieceLength code units long, else the literals of pieces of that length joined,
// which the page's script engine reads faster than one literal of a whole large page.
// Example: (u"abc", 2) gives ["ab","c"].join("").
std::u16string ScriptStringExpression(std::u16string_view text, std::size_t pieceLength = 16384);

// Appends ScriptStringExpression(text, pieceLength) to out, for a caller that builds a whole
// script of a large page without copying its HTML again.
void AppendScriptStringExpression(std::u16string& out, std::u16string_view text,
                                  std::size_t pieceLength = 16384);

}  // namespace vornel::browser
