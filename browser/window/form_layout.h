#pragma once

namespace vornel::browser {

// A control's position and size in twips (1/1440 inch), relative to the window's client area.
struct TwipsRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;

  float right() const { return left + width; }
  float bottom() const { return top + height; }
  bool operator==(const TwipsRect&) const = default;
};

// The four controls of a browser window.
struct Form1Layout {
  TwipsRect file1;
  TwipsRect combo1;
  TwipsRect webBrowser1;
  TwipsRect lbStatus;

  bool operator==(const Form1Layout&) const = default;
};

// The window's "outer size" is the client area plus the frame a classic window puts around
// it: two 60-twip side borders across, and the caption, menu bar and borders (700 twips)
// down. The layout rules subtract exactly these allowances (120 and 700), so with this
// definition the page, the address box and the status line reach the client area's right
// and bottom edges at every size. Qt's own frame is drawn by the window manager and its
// menu bar lies outside the client area, so neither enters the sums.
inline constexpr float kOuterWidthAllowance = 120;
inline constexpr float kOuterHeightAllowance = 700;

// The design-time outer size of the window: 6600 x 5655 twips.
inline constexpr float kDesignOuterWidth = 6600;
inline constexpr float kDesignOuterHeight = 5655;

// The controls where the window designer put them.
Form1Layout DesignLayout();

// Lays the controls out for an outer size (twips), changing only what the five resize
// steps change and leaving the rest as it was:
//  1. wider than the page's left edge + 120: page and address box widths follow the width;
//  2. page height = height - top - 750 - status height, when height - top - 640 - status
//     height > 0 (a result that is not positive gives the page no height);
//  3. width > 700: the status line sits 700 twips above the outer bottom;
//  4. height > 120: the status line spans width - 120;
//  5. height > 920: the list is height - 920 tall.
// Example: the design outer size gives a page of 4530 x 4330 twips.
void ResizeForm1(Form1Layout& layout, float outerWidth, float outerHeight);

// The smallest client area (twips) at which every step above applies, so that the page,
// address box and status line always fill the window without being cut off or overlapping.
inline constexpr float kMinimumClientWidth = 1950 + 1440;
inline constexpr float kMinimumClientHeight = 320 + 720 + 50 + 255;

// The list's bottom as shown: no lower than the status line's top. The classic list box
// shows whole rows only and so stopped short of the status line; the rule's height alone
// would run 35 twips into it.
float VisibleFile1Height(const Form1Layout& layout);

}  // namespace vornel::browser
