#include "browser/engine/apply_pairs.h"

#include "browser/engine/replace_text.h"

namespace vornel::browser {

void ApplyPairs(std::u16string& html, const Pairs& pairs) {
  for (std::int32_t i = 0; i < pairs.Count; ++i) {
    html = ReplaceText(html, pairs.Keys[i], pairs.Values[i], 1, -1, kCompareExact);
  }
}

}  // namespace vornel::browser
