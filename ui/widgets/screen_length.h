// Lengths on screen. The windows are designed in pixels of a 96-DPI screen (100 % scaling); Tk
// grows every font with the screen's DPI, so every other length (pads, margins, column widths,
// window sizes) must grow with it too or the text outgrows its widgets.
#pragma once

#include <string_view>

#include "ui/tk/interp.h"
#include "ui/tk/obj.h"

namespace varnock::ui {

// The DPI the designed pixel sizes are for.
inline constexpr double DESIGN_DPI = 96.0;

// Designed pixels to the screen's pixels, by Tk's idea of the screen's DPI (`tk scaling`, pixels
// per point): what Windows' LOGPIXELS or the X server's DPI says, as Tk's fonts use it.
class ScreenLength {
 public:
  explicit ScreenLength(tk::Interp& interp);
  // A ratio given directly: 1.0 at 96 DPI, 1.5 at 144 DPI.
  explicit ScreenLength(double factor) : factor_(factor) {}
  // From `tk scaling`'s text (pixels per point), taken as a whole DPI; 1.0 when it is no number.
  static ScreenLength from_tk_scaling(std::string_view pixels_per_point);

  double factor() const { return factor_; }
  // `designed` pixels at 96 DPI, as whole pixels on this screen (never 0 for a non-zero length).
  int operator()(int designed) const;
  // A Tk pad pair {first second}, both scaled.
  tk::Obj pair(int first, int second) const;

 private:
  double factor_ = 1.0;
};

}  // namespace varnock::ui
