#include "browser/window/script_literal.h"

namespace vornel::browser {

namespace {

bool NeedsEscape(char16_t unit) {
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

}  // namespace

std::u16string ScriptStringLiteral(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  out += u'"';
  for (char16_t unit : text) {
    if (NeedsEscape(unit)) {
      AppendEscape(out, unit);
    } else {
      out += unit;
    }
  }
  out += u'"';
  return out;
}

std::u16string ScriptStringExpression(std::u16string_view text, std::size_t pieceLength) {
  if (pieceLength == 0 || text.size() <= pieceLength) return ScriptStringLiteral(text);
  std::u16string expression = u"[";
  expression.reserve(text.size() + text.size() / 8 + 16);
  for (std::size_t at = 0; at < text.size(); at += pieceLength) {
    if (at > 0) expression += u',';
    expression += ScriptStringLiteral(text.substr(at, pieceLength));
  }
  expression += u"].join(\"\")";
  return expression;
}

}  // namespace vornel::browser
