// X11: the desktop's Xft.dpi, as the root window's resources hold it when Tk opened the display.
#include <X11/Xlib.h>
#include <tk.h>

#include "ui/widgets/system_dpi.h"

namespace varnock::ui {

namespace {

constexpr double POINTS_PER_INCH = 72.0;

}  // namespace

void follow_system_dpi(tk::Interp& interp) {
  try {
    const Tk_Window main = Tk_MainWindow(interp.raw());
    if (main == nullptr) return;
    const char* resources = XResourceManagerString(Tk_Display(main));
    if (resources == nullptr) return;
    if (const std::optional<double> dpi = xft_dpi(resources))
      interp.call("tk", "scaling", *dpi / POINTS_PER_INCH);
  } catch (...) {  // Tk keeps the scaling it took from the screen's size
  }
}

}  // namespace varnock::ui
