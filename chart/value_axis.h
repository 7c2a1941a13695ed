// The value axis: a range widened to round steps of 1, 2 or 5 times a power of ten, and numbers
// written with thousands separators.
#pragma once

#include <string>
#include <vector>

namespace varnock::chart {

struct ValueAxis {
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;  // digits after the point every tick needs

  std::vector<double> ticks() const;
};

// Covers [low, high] with about `target_ticks` round steps; a range that includes zero keeps zero
// on a tick. An empty range (low == high) is widened around its value.
ValueAxis make_value_axis(double low, double high, int target_ticks = 5);

// "1,234,567.5": `decimals` digits after the point (fewer when they are zeros and `trim`),
// a minus sign for negatives, never "-0". Very large magnitudes are written as "1.2e+18".
std::string format_number(double value, int decimals, bool trim = false);

}  // namespace varnock::chart
