#include "ui/widgets/toplevel.h"

#include <algorithm>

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
