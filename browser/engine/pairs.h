#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornel::browser {

// The pairs a browser window has read from its dictionary, in file order. Entry i pairs
// Keys[i] with Values[i] for 0 <= i < Count; entries at or beyond Count are never read.
// Every load starts again at Count 0 and overwrites from index 0. Before each line is read
// both lists are cut or grown to Count + 1 entries, so after a load they hold Count entries,
// plus one left over when the file ends with a comment line.
struct Pairs {
  std::vector<std::u16string> Keys;
  std::vector<std::u16string> Values;
  std::int32_t Count = 0;
};

}  // namespace vornel::browser
