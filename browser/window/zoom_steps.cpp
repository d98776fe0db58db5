#include "browser/window/zoom_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vornel::browser {

namespace {

constexpr std::array kSteps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                               1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

// Factors this close to a step count as that step: a factor read back from the page or
// the settings file may differ from the step in its last bits.
constexpr double kSameStep = 0.001;

}  // namespace

double ZoomedIn(double factor) {
  for (const double step : kSteps) {
    if (step > factor + kSameStep) return step;
  }
  return std::max(factor, kSteps.back());
}

double ZoomedOut(double factor) {
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) {
    if (*step < factor - kSameStep) return *step;
  }
  return std::min(factor, kSteps.front());
}

double ClampedZoom(double factor) {
  if (std::isnan(factor)) return 1.0;
  return std::clamp(factor, kMinimumZoom, kMaximumZoom);
}

}  // namespace vornel::browser
