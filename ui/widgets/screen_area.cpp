#include "ui/widgets/screen_area.h"

#include <algorithm>

namespace varnock::ui {

ScreenArea usable_area(tk::Interp& interp, const std::string& window) {
  if (const std::optional<ScreenArea> work_area = system_work_area(interp, window))
    return *work_area;
  return {0, 0, std::stoi(interp.call("winfo", "screenwidth", window)),
          std::stoi(interp.call("winfo", "screenheight", window))};
}

WindowSize largest_window(const ScreenArea& area, WindowSize frame) {
  // Never below one pixel: Tk refuses a zero size.
  return {std::max(1, area.width - frame.width), std::max(1, area.height - frame.height)};
}

namespace {

// One direction: the area from `start` with `length`, the screen's `size`, the frame's `frame`.
int largest_centred(int wanted, int start, int length, int size, int frame) {
  const int in_area = length - frame;
  const int above_start = size - 2 * start;                   // the corner stays at or after start
  const int below_end = 2 * (start + length - frame) - size;  // the frame ends by the area's end
  return std::max(1, std::min({wanted, in_area, above_start, below_end}));
}

}  // namespace

WindowSize fit_window(WindowSize wanted, const ScreenArea& area, WindowSize screen,
                      WindowSize frame) {
  return {largest_centred(wanted.width, area.x, area.width, screen.width, frame.width),
          largest_centred(wanted.height, area.y, area.height, screen.height, frame.height)};
}

}  // namespace varnock::ui
