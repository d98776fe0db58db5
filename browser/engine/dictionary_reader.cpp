#include "browser/engine/dictionary_reader.h"

namespace vornel::browser {

std::vector<std::u16string_view> SplitDictionaryLines(std::u16string_view) {
  return {};
}

DictionaryLine ParseDictionaryLine(std::u16string_view) {
  return {};
}

std::optional<ConvertFailure> ReadDictionary(const std::filesystem::path&, Pairs& pairs,
                                             const AfterPairLine&, const platform::TextEncoding&) {
  pairs.Count = 0;
  return ConvertFailure{"not yet"};
}

}  // namespace vornel::browser
