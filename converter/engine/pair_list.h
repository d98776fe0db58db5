#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vornel::converter {

// The pairs of one dictionary, in file order. Entry i pairs Keys[i] with Values[i] for
// 0 <= i < Count; entries at or beyond Count are left over from earlier loads and never read.
struct PairList {
  static constexpr std::int32_t kInitialCapacity = 5000;
  static constexpr std::int32_t kGrowthStep = 100;

  PairList() { ResetCapacity(); }

  // Sizes both lists to kInitialCapacity entries, keeping the entries that fit.
  void ResetCapacity() {
    Keys.resize(kInitialCapacity);
    Values.resize(kInitialCapacity);
  }

  std::vector<std::string> Keys;
  std::vector<std::string> Values;
  std::int32_t Count = 0;
};

}  // namespace vornel::converter
