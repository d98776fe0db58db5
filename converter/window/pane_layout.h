#pragma once

namespace vornel::converter {

// A rectangle in pixels; width and height may come out negative.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const PixelRect&) const = default;
};

// Where the three controls of the converter window go when the window is resized.
struct PaneLayout {
  PixelRect list;
  PixelRect source;
  PixelRect result;

  bool operator==(const PaneLayout&) const = default;
};

// The source pane's fixed height in pixels.
inline constexpr int kSourcePaneHeight = 180;

// Lays out a client area of clientWidth x clientHeight pixels whose list is listWidth
// pixels wide: the list keeps its width and fills the height, the source pane takes the
// rest of the width and kSourcePaneHeight pixels, and the result pane everything below.
// Sizes are not clamped: a client area narrower than the list or lower than the source
// pane gives negative sizes, which the caller shows as no visible area.
// Example: LayoutPanes(600, 400, 170).result == PixelRect{170, 180, 430, 220}.
PaneLayout LayoutPanes(int clientWidth, int clientHeight, int listWidth);

}  // namespace vornel::converter
