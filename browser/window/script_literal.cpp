#include "browser/window/script_literal.h"

namespace vornel::browser {

namespace {

bool NeedsEscape(char16_t unit) {
  // Each surrogate, paired or not, is escaped on its own; a pair becomes two escapes that
  // JavaScript reads back as the same two units.
  return unit < 0x20 || unit == u'"' || unit == u'\\' || unit == 0x7F || unit == 0x2028 ||
         unit == 0x2029 || (unit >= 0xD800 && unit <= 0xDFFF);
}

void AppendEscape(std::u16string& out, char16_t unit) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kHex[(unit >> shift) & 0xF];
  }
}

void AppendScriptStringLiteral(std::u16string& out, std::u16string_view text) {
  out += u'"';
  // Runs that need no escape are copied whole: a page's HTML is mostly such runs.
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (NeedsEscape(text[i])) {
      out.append(text.substr(runStart, i - runStart));
      AppendEscape(out, text[i]);
      runStart = i + 1;
    }
  }
  out.append(text.substr(runStart));
  out += u'"';
}

}  // namespace

std::u16string ScriptStringLiteral(std::u16string_view text) {
  std::u16string out;
  // One extra unit per eight, plus the two quotes, is room for escapes; more escapes just grow the
  // string.
  out.reserve(text.size() + text.size() / 8 + 2);
  AppendScriptStringLiteral(out, text);
  return out;
}

std::u16string ScriptStringExpression(std::u16string_view text, std::size_t pieceLength) {
  std::u16string expression;
  AppendScriptStringExpression(expression, text, pieceLength);
  return expression;
}

void AppendScriptStringExpression(std::u16string& out, std::u16string_view text,
                                  std::size_t pieceLength) {
  out.reserve(out.size() + text.size() + text.size() / 8 + 16);
  // A zero pieceLength means no splitting; with 5 units and pieceLength 2, the loop yields pieces
  // of 2, 2 and 1, because substr clamps the last one.
  if (pieceLength == 0 || text.size() <= pieceLength) {
    AppendScriptStringLiteral(out, text);
    return;
  }
  out += u'[';
  for (std::size_t at = 0; at < text.size(); at += pieceLength) {
    if (at > 0) out += u',';
    AppendScriptStringLiteral(out, text.substr(at, pieceLength));
  }
  out += u"].join(\"\")";
}

}  // namespace vornel::browser
