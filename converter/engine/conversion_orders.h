#pragma once

#include <string>

#include "converter/engine/pair_list.h"

namespace vornel::converter {

// Keys to values, first pair first: ReplaceAll(text, Keys[i], Values[i]) for i = 0 .. Count-1.
void ConvertForward(std::string& text, const PairList& pairs);

// Values to keys, last pair first: ReplaceAll(text, Values[i], Keys[i]) for i = Count-1 .. 0.
void ConvertReverse(std::string& text, const PairList& pairs);

// Values to keys, first pair first, as the selection command converts.
void ConvertSelectionText(std::string& text, const PairList& pairs);

}  // namespace vornel::converter
