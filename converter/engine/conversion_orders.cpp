#include "converter/engine/conversion_orders.h"

#include "converter/engine/replace_all.h"

namespace vornel::converter {

void ConvertForward(std::string& text, const PairList& pairs) {
  for (std::int32_t i = 0; i < pairs.Count; ++i) ReplaceAll(text, pairs.Keys[i], pairs.Values[i]);
}

void ConvertReverse(std::string& text, const PairList& pairs) {
  for (std::int32_t i = pairs.Count - 1; i >= 0; --i) {
    ReplaceAll(text, pairs.Values[i], pairs.Keys[i]);
  }
}

void ConvertSelectionText(std::string& text, const PairList& pairs) {
  for (std::int32_t i = 0; i < pairs.Count; ++i) ReplaceAll(text, pairs.Values[i], pairs.Keys[i]);
}

}  // namespace vornel::converter
