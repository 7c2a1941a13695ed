#include "ui/widgets/bring_to_front.h"

#include <string>
#include <vector>

namespace varnock::ui {

void bring_to_front(tk::Interp& interp) {
  std::vector<std::string> windows{"."};
  for (const std::string& child : interp.call_list("winfo", "children", ".")) {
    if (interp.call("winfo", "toplevel", child) == child) windows.push_back(child);
  }
  std::string front;
  for (const std::string& window : windows) {
    const std::string state = interp.call("wm", "state", window);
    if (state == "withdrawn") continue;
    if (state == "iconic") interp.call("wm", "deiconify", window);
    interp.call("raise", window);
    front = window;
  }
  const std::string grabbed = interp.call("grab", "current");
  if (!grabbed.empty()) front = grabbed;
  if (!front.empty()) interp.call("focus", "-force", front);
}

}  // namespace varnock::ui
