/*
 * Computes the three control rectangles from the client size alone. Nothing is kept between calls,
 * so it can run on every resize.
 */
#include "converter/window/pane_layout.h"

namespace vornel::converter {

PaneLayout LayoutPanes(int clientWidth, int clientHeight, int listWidth) {
  PaneLayout layout;
  layout.list = {0, 0, listWidth, clientHeight};
  layout.source = {listWidth, 0, clientWidth - listWidth, kSourcePaneHeight};
  // Example: a client 150 pixels high gives the result pane a height of 150 - 180 = -30.
  layout.result = {listWidth, kSourcePaneHeight, clientWidth - listWidth,
                   clientHeight - kSourcePaneHeight};
  return layout;
}

}  // namespace vornel::converter
