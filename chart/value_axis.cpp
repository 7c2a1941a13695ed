/*
 * Turns a data range into a value axis and numbers into label text. make_value_axis orders and
 * clamps the range, widens an empty one, picks a round step and moves both ends outward to
 * multiples of it. ticks() then works from those ends and that step, and the axis's decimals suit
 * format_number.
 */
#include "chart/value_axis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace varnock::chart {

namespace {

// Beyond this, fixed notation would give a label wider than the plot.
constexpr double LARGEST_FIXED = 1e15;

// Needs a positive raw step. For 18.6 the magnitude is 10 and the fraction 1.86, so the step
// becomes 20.
double round_step(double raw) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  double nice = 10;
  if (fraction <= 1) {
    nice = 1;
  } else if (fraction <= 2) {
    nice = 2;
  } else if (fraction <= 5) {
    nice = 5;
  }
  return nice * magnitude;
}

}  // namespace

std::vector<double> ValueAxis::ticks() const {
  std::vector<double> result;
  // Rounded because the division may land just under a whole number, which truncation would turn
  // into a lost last tick.
  const auto count = static_cast<int>(std::lround((high - low) / step));
  for (int i = 0; i <= count; ++i) {
    double value = low + i * step;
    // Floating-point residue near zero, as from -0.3 + 3 * 0.1, becomes an exact zero.
    if (std::fabs(value) < step * 1e-9) value = 0;
    result.push_back(value);
  }
  return result;
}

ValueAxis make_value_axis(double low, double high, int target_ticks) {
  if (low > high) std::swap(low, high);
  // Keep the span and its round step finite for values near the largest doubles.
  constexpr double LARGEST = std::numeric_limits<double>::max() / 8;
  low = std::clamp(low, -LARGEST, LARGEST);
  high = std::clamp(high, -LARGEST, LARGEST);
  if (low == high) {
    const double pad = low == 0 ? 1 : std::fabs(low) / 2;
    // Keep zero as the edge when the value sits on it, so bars still start at the axis.
    if (low >= 0 && low - pad < 0) {
      low = 0;
    } else {
      low -= pad;
    }
    if (high <= 0 && high + pad > 0) {
      high = 0;
    } else {
      high += pad;
    }
    // A value of zero arrives with both ends held at 0 and gets the range 0 to 1; a value of 10
    // already has 5 to 15.
    if (low == high) high = low + 1;
  }
  ValueAxis axis;
  axis.step = round_step((high - low) / std::max(target_ticks, 1));
  axis.low = std::floor(low / axis.step) * axis.step;
  axis.high = std::ceil(high / axis.step) * axis.step;
  if (axis.high <= axis.low) axis.high = axis.low + axis.step;
  // A step of 0.5 has a logarithm of about -0.3, floored to -1, so one decimal; the small addend
  // absorbs error at exact powers of ten.
  axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(axis.step) + 1e-9)));
  return axis;
}

std::string format_number(double value, int decimals, bool trim) {
  if (!std::isfinite(value)) return "-";
  char buffer[64];
  if (std::fabs(value) >= LARGEST_FIXED) {
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 1);
    return error == std::errc{} ? std::string(buffer, end) : std::string("-");
  }
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // Reached when the digits do not fit the buffer, as with a very large `decimals`.
  if (error != std::errc{}) return "-";
  std::string digits(buffer, end);
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.erase(0, 1);
  std::string fraction;
  if (const auto point = digits.find('.'); point != std::string::npos) {
    fraction = digits.substr(point);
    digits.erase(point);
  }
  if (trim && !fraction.empty()) {
    while (fraction.back() == '0') fraction.pop_back();
    if (fraction == ".") fraction.clear();
  }
  // Checked after rounding: -0.04 at one decimal has become "-0.0" and must lose its sign.
  if (negative && digits.find_first_not_of('0') == std::string::npos &&
      fraction.find_first_not_of(".0") == std::string::npos) {
    negative = false;
  }
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: "1234567" gets one before the 2
    // and one before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (negative ? "-" : "") + grouped + fraction;
}

}  // namespace varnock::chart
