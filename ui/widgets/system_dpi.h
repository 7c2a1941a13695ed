// The DPI the desktop asks programs to draw at. Windows tells Tk itself (LOGPIXELS, read when Tk
// starts; the manifest makes the program DPI-aware so the system does not stretch its bitmap).
// X11 desktops that scale set the resource Xft.dpi, which Tk never reads: Tk takes the screen's
// size in millimetres instead. One file per windowing system (system_dpi_x11.cpp,
// system_dpi_win.cpp), chosen by CMake.
#pragma once

#include <optional>
#include <string_view>

#include "ui/tk/interp.h"

namespace varnock::ui {

// The value of "Xft.dpi" in an X resource text (the root window's RESOURCE_MANAGER), when it
// holds a usable one (a positive number up to 1000).
std::optional<double> xft_dpi(std::string_view resources);

// Makes `tk scaling` follow the desktop's DPI where Tk does not already (before any font is set).
// Never fails: without a usable answer Tk keeps its own.
void follow_system_dpi(tk::Interp& interp);

}  // namespace varnock::ui
