// Axis arithmetic shared by the drawn and the text chart: tick steps of 1, 2
// or 5 times a power of ten, and tick labels with as many decimals as the
// step needs.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace chart {

// A step of 1, 2 or 5 times a power of ten that divides `range` into about
// `target` parts.
inline double niceStep(double range, int target) {
  if (!(range > 0)) return 1;
  const double raw = range / target;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
  return nice * magnitude;
}

// The decimals a tick label needs for `step`.
inline int decimalsFor(double step) {
  const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return decimals > 0 ? decimals : 0;
}

inline std::string tickLabel(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The top of the first axis: the largest value with a little head room,
// rounded up to a whole tick step.
struct AxisScale {
  double top;
  double step;
};

inline AxisScale scaleFor(double largest, int target) {
  if (!(largest > 0)) largest = 1;
  const double step = niceStep(largest * 1.05, target);
  return {std::ceil(largest * 1.05 / step - 1e-9) * step, step};
}

}  // namespace chart
