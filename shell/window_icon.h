// The icons of the program's top-level windows.
#pragma once

#include <string>

#include "ui/tk/interp.h"

namespace varnock::shell {

// Gives `window` the icons of the resources folder: "app.ico" as its icon bitmap (Windows takes
// it; X11 refuses it) and the PNG drawn for the screen's scaling ("app-32.png" at 100 %) as its
// icon photo with the default flag, which makes it the icon of every top-level window created
// afterwards too. Never fails.
void set_window_icon(ui::tk::Interp& interp, const std::string& window);

}  // namespace varnock::shell
