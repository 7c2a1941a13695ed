// The frame on Windows, measured: a resizable window's caption and borders at the system's DPI
// (the program is DPI-aware, so the system answers in the screen's own pixels).
#ifndef _WIN32
#error "Windows only: CMake builds window_frame_x11.cpp elsewhere"
#endif

#include <windows.h>

#include "ui/widgets/screen_area.h"
#include "ui/widgets/screen_length.h"

namespace varnock::ui {

WindowSize window_frame(tk::Interp& interp) {
  RECT frame{0, 0, 0, 0};
  if (AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0) && frame.right > frame.left &&
      frame.bottom > frame.top) {
    return {static_cast<int>(frame.right - frame.left), static_cast<int>(frame.bottom - frame.top)};
  }
  const ScreenLength px(interp);
  return {px(FRAME_ALLOWANCE.width), px(FRAME_ALLOWANCE.height)};
}

}  // namespace varnock::ui
