#include "ui/widgets/toplevel.h"

#include <algorithm>

#include "ui/widgets/screen_length.h"

namespace varnock::ui {

Toplevel::Toplevel(tk::Interp& interp, std::string path) : interp_(interp), path_(std::move(path)) {
  interp_.call("toplevel", path_);
}

Toplevel::~Toplevel() {
  // Each step on its own: after the root window is gone Tk's commands are gone too, and a failure
  // of one step must not keep the commands of the next alive.
  for (const auto& [target, sequence] : bindings_) {
    try {
      interp_.unbind(target, sequence);
    } catch (...) {  // the window of the binding is gone; its command went with unbind
    }
  }
  try {
    destroy();
  } catch (...) {  // Tk has ended
  }
  for (const std::string& name : commands_) {
    try {
      interp_.delete_command(name);
    } catch (...) {
    }
  }
}

void Toplevel::_place(int designed_width, int designed_height) {
  const ScreenLength px(interp_);
  interp_.call("update", "idletasks");
  const int width =
      std::max(px(designed_width), std::stoi(interp_.call("winfo", "reqwidth", path_)));
  const int height =
      std::max(px(designed_height), std::stoi(interp_.call("winfo", "reqheight", path_)));
  interp_.call("wm", "geometry", path_, _center(width, height));
}

bool Toplevel::exists() const {
  try {
    return interp_.call("winfo", "exists", path_) == "1";
  } catch (const tk::TclError&) {
    return false;  // Tk has ended with the root window
  }
}

void Toplevel::destroy() {
  if (exists()) interp_.call("destroy", path_);
}

void Toplevel::unbind(std::string_view target, std::string_view sequence) {
  const auto found = std::find(bindings_.begin(), bindings_.end(),
                               std::pair<std::string, std::string>(target, sequence));
  if (found != bindings_.end()) bindings_.erase(found);
  interp_.unbind(target, sequence);
}

}  // namespace varnock::ui
