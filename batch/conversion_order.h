#pragma once

namespace vornel::batch {

// Which of the three conversion orders converts a text through a dictionary.
enum class ConversionOrder {
  Forward,    // keys to values, first pair first
  Reverse,    // values to keys, last pair first
  Selection,  // values to keys, first pair first
};

}  // namespace vornel::batch
