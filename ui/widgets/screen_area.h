// How much of the screen a window may take: the work area, less room for the window's frame.
#pragma once

#include <string>

#include "ui/tk/interp.h"
#include "ui/widgets/work_area.h"

namespace varnock::ui {

struct WindowSize {
  int width = 0;
  int height = 0;
};

// Room for a window manager's title bar and borders, which Tk's sizes leave out.
inline constexpr WindowSize FRAME_ALLOWANCE = {16, 48};

// The work area, or the whole screen when the system names none.
ScreenArea usable_area(tk::Interp& interp, const std::string& window);

// The largest size a window's inside may have so that the window with its frame stays in `area`.
WindowSize largest_window(const ScreenArea& area);

// `wanted`, shrunk in each direction to the largest window for `area`.
WindowSize fit_window(WindowSize wanted, const ScreenArea& area);

}  // namespace varnock::ui
