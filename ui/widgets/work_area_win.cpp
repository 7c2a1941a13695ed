// The work area on Windows: the primary screen less the task bar and docked bars.
#ifndef _WIN32
#error "Windows only: CMake builds work_area_x11.cpp elsewhere"
#endif

#include <windows.h>

#include "ui/widgets/work_area.h"

namespace varnock::ui {

std::optional<ScreenArea> system_work_area(tk::Interp&, const std::string&) {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
  if (area.right <= area.left || area.bottom <= area.top) return std::nullopt;
  return ScreenArea{static_cast<int>(area.left), static_cast<int>(area.top),
                    static_cast<int>(area.right - area.left),
                    static_cast<int>(area.bottom - area.top)};
}

}  // namespace varnock::ui
