#include "converter/window/dialog_units.h"

#include <cstdint>

namespace vornel::converter {
namespace {

// value * numerator / denominator, rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(rounded);
}

}  // namespace

DialogUnits::DialogUnits(int alphabetWidth, int fontHeight)
    : baseWidth_((alphabetWidth / 26 + 1) / 2), baseHeight_(fontHeight) {}

int DialogUnits::ToPixelsX(int dialogUnits) const {
  return ScaleRounded(dialogUnits, baseWidth_, 4);
}

int DialogUnits::ToPixelsY(int dialogUnits) const {
  return ScaleRounded(dialogUnits, baseHeight_, 8);
}

PixelRect DialogUnits::ToPixels(const PixelRect& dialogRect) const {
  // The corners are converted, not the sizes, so that controls that touch in dialog
  // units still touch in pixels.
  const int left = ToPixelsX(dialogRect.x);
  const int top = ToPixelsY(dialogRect.y);
  return {left, top, ToPixelsX(dialogRect.x + dialogRect.width) - left,
          ToPixelsY(dialogRect.y + dialogRect.height) - top};
}

}  // namespace vornel::converter
