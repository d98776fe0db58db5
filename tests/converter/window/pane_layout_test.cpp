/*
 * Checks the window's pixel arithmetic. LayoutPanes splits the client area into a list of fixed
 * width on the left, a source pane of fixed height to its right and a result pane below that.
 * DialogUnits turns dialog units into pixels from a font's average letter width and height.
 */
#include "converter/window/pane_layout.h"

#include <gtest/gtest.h>

#include "converter/window/dialog_units.h"

namespace vornel::converter {
namespace {

TEST(PaneLayoutTest, ListKeepsWidthSourceIsFixedHeightResultTakesTheRest) {
  const PaneLayout layout = LayoutPanes(600, 400, 170);
  // With a 600 x 400 client and a 170-wide list, the right column is 600 - 170 = 430 wide, the
  // source is 180 high and the result gets 400 - 180 = 220.
  EXPECT_EQ(layout.list, (PixelRect{0, 0, 170, 400}));
  EXPECT_EQ(layout.source, (PixelRect{170, 0, 430, 180}));
  EXPECT_EQ(layout.result, (PixelRect{170, 180, 430, 220}));
}

TEST(PaneLayoutTest, ClientSmallerThanListOrSourceGivesNegativeSizes) {
  // Nothing is clamped: the column is 100 - 170 = -70 wide and the result 120 - 180 = -60 high.
  const PaneLayout layout = LayoutPanes(100, 120, 170);
  EXPECT_EQ(layout.list, (PixelRect{0, 0, 170, 120}));
  EXPECT_EQ(layout.source, (PixelRect{170, 0, -70, 180}));
  EXPECT_EQ(layout.result, (PixelRect{170, 180, -70, -60}));
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheAverageLetterWidthAndFontHeight) {
  // 364 / 26 = 14 half-widths per letter: an average of 7 pixels.
  const DialogUnits units(364, 15);
  EXPECT_EQ(units.baseWidth(), 7);
  EXPECT_EQ(units.baseHeight(), 15);
  // 377 / 26 = 14.5, taken down to 14 and rounded up as half-widths: still 7.
  EXPECT_EQ(DialogUnits(377, 15).baseWidth(), 7);
  // 390 / 26 = 15 half-widths, which round up to 8.
  EXPECT_EQ(DialogUnits(390, 15).baseWidth(), 8);
}

TEST(DialogUnitsTest, ConvertsCornersWithRoundingSoThatTouchingControlsStayTouching) {
  const DialogUnits units(364, 15);      // 7 x 15: x * 7 / 4, y * 15 / 8
  EXPECT_EQ(units.ToPixelsX(267), 467);  // 467.25
  EXPECT_EQ(units.ToPixelsY(230), 431);  // 431.25
  EXPECT_EQ(units.ToPixelsY(129), 242);  // 241.875
  EXPECT_EQ(units.ToPixelsX(2), 4);      // 3.5 rounds away from zero
  EXPECT_EQ(units.ToPixelsX(-2), -4);

  const PixelRect list = units.ToPixels({0, 0, 85, 230});
  const PixelRect source = units.ToPixels({85, 0, 182, 129});
  EXPECT_EQ(list, (PixelRect{0, 0, 149, 431}));  // 148.75
  // The source starts where the list ends because both convert the same corner, 85; its right edge
  // is the converted corner 267, not its x plus a separately rounded width.
  EXPECT_EQ(source.x, list.x + list.width);
  EXPECT_EQ(source.x + source.width, units.ToPixelsX(267));
}

}  // namespace
}  // namespace vornel::converter
