#include "ui/widgets/screen_length.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace varnock::ui {

namespace {

constexpr double POINTS_PER_INCH = 72.0;

}  // namespace

ScreenLength::ScreenLength(tk::Interp& interp)
    : ScreenLength(from_tk_scaling(interp.call("tk", "scaling"))) {}

ScreenLength ScreenLength::from_tk_scaling(std::string_view pixels_per_point) {
  // Tcl writes the number in the C locale whatever the program's locale is.
  double value = 0;
  const char* const end = pixels_per_point.data() + pixels_per_point.size();
  const auto [stop, error] = std::from_chars(pixels_per_point.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0)
    return ScreenLength(1.0);
  // A whole DPI: Tk derives it from the screen's size in millimetres on X11, which is rounded,
  // and 96.08 must not make a 1070-pixel table 1071.
  const double dpi = std::max(1.0, std::round(value * POINTS_PER_INCH));
  return ScreenLength(dpi / DESIGN_DPI);
}

int ScreenLength::operator()(int designed) const {
  const long scaled = std::lround(designed * factor_);
  // A hairline stays visible however small the scale.
  if (scaled == 0 && designed != 0) return designed > 0 ? 1 : -1;
  return static_cast<int>(scaled);
}

tk::Obj ScreenLength::pair(int first, int second) const {
  return tk::make_list((*this)(first), (*this)(second));
}

}  // namespace varnock::ui
