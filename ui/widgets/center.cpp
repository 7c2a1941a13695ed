#include "ui/widgets/center.h"

#include "ui/widgets/screen_area.h"

namespace varnock::ui {

std::string center_geometry(int w, int h, int screen_width, int screen_height) {
  // Integer division in C++ truncates toward zero, as the rule asks for negative offsets too.
  const int x = (screen_width - w) / 2;
  const int y = (screen_height - h) / 2;
  return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
         std::to_string(y);
}

std::string _center(tk::Interp& interp, const std::string& window, int w, int h) {
  const int screen_width = std::stoi(interp.call("winfo", "screenwidth", window));
  const int screen_height = std::stoi(interp.call("winfo", "screenheight", window));
  const WindowSize size = fit_window({w, h}, usable_area(interp, window),
                                     {screen_width, screen_height}, window_frame(interp));
  return center_geometry(size.width, size.height, screen_width, screen_height);
}

}  // namespace varnock::ui
