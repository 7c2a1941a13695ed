// The work area as the windowing system names it: the screen less panels and task bars. One file
// per windowing system (work_area_x11.cpp, work_area_win.cpp), chosen by CMake.
#pragma once

#include <optional>
#include <string>

namespace varnock::ui {

namespace tk {
class Interp;
}

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The work area of the screen that `window` is on, or nothing when the system names none.
std::optional<ScreenArea> system_work_area(tk::Interp& interp, const std::string& window);

}  // namespace varnock::ui
