#include "browser/engine/replace_text.h"

namespace vornel::browser {

std::u16string ReplaceTextTraced(const std::u16string& text, const std::u16string&,
                                 const std::u16string&, std::int32_t, std::int32_t, std::int32_t,
                                 ReplaceBufferTrace& trace) {
  trace.lengths.clear();
  return text;
}

std::u16string ReplaceText(const std::u16string& text, const std::u16string& find,
                           const std::u16string& replacement, std::int32_t start,
                           std::int32_t count, std::int32_t compare) {
  ReplaceBufferTrace trace;
  return ReplaceTextTraced(text, find, replacement, start, count, compare, trace);
}

}  // namespace vornel::browser
