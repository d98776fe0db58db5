#pragma once

namespace vornel::browser {

// The page zoom a window steps through with Ctrl+plus and Ctrl+minus: the usual browser
// steps from 25% to 500%, with 100% among them.
inline constexpr double kMinimumZoom = 0.25;
inline constexpr double kMaximumZoom = 5.0;

// The next step above (ZoomedIn) or below (ZoomedOut) a zoom factor, which need not be a
// step itself; at the end of the range the factor stays where it is.
// Example: ZoomedIn(1.0) == 1.1, ZoomedOut(1.05) == 1.0, ZoomedIn(5.0) == 5.0.
double ZoomedIn(double factor);
double ZoomedOut(double factor);

// A zoom factor that came from outside (the settings file): inside the range, or 1 when it
// is no number at all. Example: ClampedZoom(9) == 5, ClampedZoom(NaN) == 1.
double ClampedZoom(double factor);

}  // namespace vornel::browser
