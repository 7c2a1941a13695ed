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

// Room for a window manager's title bar and borders, which Tk's sizes leave out, at 96 DPI:
// Windows 10 and 11 at 100 % take 39 pixels in height (caption and both resize borders), openbox
// about 27.
inline constexpr WindowSize FRAME_ALLOWANCE = {16, 40};

// The frame of a resizable top-level window on this screen: measured where the system says
// (Windows), else FRAME_ALLOWANCE grown with the screen's DPI. One file per windowing system
// (window_frame_win.cpp, window_frame_x11.cpp), chosen by CMake.
WindowSize window_frame(tk::Interp& interp);

// The work area, or the whole screen when the system names none.
ScreenArea usable_area(tk::Interp& interp, const std::string& window);

// The largest size a window's inside may have so that the window with its `frame` stays in `area`.
WindowSize largest_window(const ScreenArea& area, WindowSize frame = FRAME_ALLOWANCE);

// `wanted`, shrunk in each direction so that the window, centred on a screen of `screen` size by
// the dialog centring rule (which places the frame's corner), stays in `area` with its frame:
// half of what the screen leaves over lies above the frame, so the frame must fit below it too.
WindowSize fit_window(WindowSize wanted, const ScreenArea& area, WindowSize screen,
                      WindowSize frame = FRAME_ALLOWANCE);

}  // namespace varnock::ui
