/*
 * The window's control positions are kept in twips and worked out again from the outer size. Each
 * rule changes its values only past its threshold, and otherwise leaves the last layout as it was.
 * VisibleFile1Height then cuts the list off at the status line.
 */
#include "browser/window/form_layout.h"

#include <algorithm>

namespace vornel::browser {

Form1Layout DesignLayout() {
  Form1Layout layout;
  layout.file1 = {0, 0, 1935, 5310};
  layout.combo1 = {1950, 0, 4455, 300};
  layout.webBrowser1 = {1950, 320, 4455, 4695};
  layout.lbStatus = {0, 5400, 6495, 255};
  return layout;
}

void ResizeForm1(Form1Layout& layout, float outerWidth, float outerHeight) {
  TwipsRect& page = layout.webBrowser1;
  TwipsRect& status = layout.lbStatus;

  if (outerWidth - page.left - 120 > 0) {
    page.width = outerWidth - page.left - 120;
    layout.combo1.width = page.width;
  }
  // At the design size, 5655-320-640-255 = 4440 > 0, so the page height is 5655-320-750-255 =
  // 4330.
  if (outerHeight - page.top - 640 - status.height > 0) {
    page.height = std::max(0.0F, outerHeight - page.top - 750 - status.height);
  }
  if (outerWidth > 700) {
    status.top = outerHeight - status.height - 700;
  }
  if (outerHeight > 120) {
    status.width = outerWidth - 120;
  }
  if (outerHeight > 920) {
    layout.file1.height = outerHeight - 920;
  }
}

float VisibleFile1Height(const Form1Layout& layout) {
  // At the design size the list rule gives 4735, but the status top is 4700, so 4700 is the height
  // shown.
  return std::max(0.0F, std::min(layout.file1.bottom(), layout.lbStatus.top) - layout.file1.top);
}

}  // namespace vornel::browser
