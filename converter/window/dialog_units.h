#pragma once

#include "converter/window/pane_layout.h"

namespace vornel::converter {

// Dialog units: a layout measure tied to the dialog font. One horizontal unit is a
// quarter of the font's average character width, one vertical unit an eighth of its
// height, so a dialog keeps its proportions whatever font and screen it meets.
class DialogUnits {
 public:
  // alphabetWidth: width in pixels of "A".."Z" followed by "a".."z" in the dialog font;
  // fontHeight: the font's line height in pixels. The average character width is that
  // of the 52 letters, rounded to the nearest pixel.
  // Example: DialogUnits(364, 15) has the base units 7 x 15.
  DialogUnits(int alphabetWidth, int fontHeight);

  int baseWidth() const { return baseWidth_; }
  int baseHeight() const { return baseHeight_; }

  // Pixels for a horizontal or vertical measure in dialog units, rounded to the nearest
  // pixel (halves away from zero).
  int ToPixelsX(int dialogUnits) const;
  int ToPixelsY(int dialogUnits) const;
  // A rectangle given in dialog units, converted corner by corner.
  PixelRect ToPixels(const PixelRect& dialogRect) const;

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace vornel::converter
