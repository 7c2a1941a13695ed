#include "ui/widgets/screen_area.h"

#include <algorithm>

namespace varnock::ui {

ScreenArea usable_area(tk::Interp& interp, const std::string& window) {
  if (const std::optional<ScreenArea> work_area = system_work_area(interp, window))
    return *work_area;
  return {0, 0, std::stoi(interp.call("winfo", "screenwidth", window)),
          std::stoi(interp.call("winfo", "screenheight", window))};
}

WindowSize largest_window(const ScreenArea& area) {
  // Never below one pixel: Tk refuses a zero size.
  return {std::max(1, area.width - FRAME_ALLOWANCE.width),
          std::max(1, area.height - FRAME_ALLOWANCE.height)};
}

WindowSize fit_window(WindowSize wanted, const ScreenArea& area) {
  const WindowSize largest = largest_window(area);
  return {std::min(wanted.width, largest.width), std::min(wanted.height, largest.height)};
}

}  // namespace varnock::ui
