// The zoom steps of Ctrl+plus and Ctrl+minus.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "browser/window/zoom_steps.h"

namespace vornel::browser {
namespace {

TEST(ZoomSteps, GoToTheNextStepFromOnOrBetweenStepsAndStopAtTheEnds) {
  const struct {
    double from, in, out;
  } cases[] = {
      {1.0, 1.1, 0.9},    {1.1, 1.25, 1.0}, {1.05, 1.1, 1.0},  {1.0000001, 1.1, 0.9},
      {0.25, 0.33, 0.25}, {5.0, 5.0, 4.0},  {0.3, 0.33, 0.25}, {4.5, 5.0, 4.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomedIn(c.from), c.in) << c.from;
    EXPECT_DOUBLE_EQ(ZoomedOut(c.from), c.out) << c.from;
  }
  // Stepping in from the smallest and out again passes every step back to 100%.
  double factor = kMinimumZoom;
  int steps = 0;
  while (factor < kMaximumZoom && steps < 100) {
    factor = ZoomedIn(factor);
    ++steps;
  }
  EXPECT_EQ(steps, 16);
  while (factor > 1.0) factor = ZoomedOut(factor);
  EXPECT_DOUBLE_EQ(factor, 1.0);
}

TEST(ZoomSteps, AFactorFromOutsideIsKeptInTheRange) {
  EXPECT_DOUBLE_EQ(ClampedZoom(1.25), 1.25);
  EXPECT_DOUBLE_EQ(ClampedZoom(9), kMaximumZoom);
  EXPECT_DOUBLE_EQ(ClampedZoom(-1), kMinimumZoom);
  EXPECT_DOUBLE_EQ(ClampedZoom(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

}  // namespace
}  // namespace vornel::browser
