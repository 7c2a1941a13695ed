// Centring a window on its screen.
#pragma once

#include <string>

#include "ui/tk/interp.h"

namespace varnock::ui {

// "{w}x{h}+{x}+{y}" with x = (screen_width - w) / 2 and y = (screen_height - h) / 2, each
// truncated toward zero. On a screen smaller than the window an offset is negative and still
// follows the plus sign ("+-12"), which Tk reads as an offset past the screen's edge.
std::string center_geometry(int w, int h, int screen_width, int screen_height);

// center_geometry for the screen that `window` is on, after shrinking w and h to what the screen's
// usable area holds with the window's frame: a dialog taller than the screen would put its title
// bar and its buttons out of reach, so here the offsets are never negative.
std::string _center(tk::Interp& interp, const std::string& window, int w, int h);

}  // namespace varnock::ui
