// The one exception type for failures reported by the Tcl interpreter.
#pragma once

#include <stdexcept>
#include <string>

namespace varnock::ui::tk {

// Carries the interpreter's own message (its result at the time of the error), converted to UTF-8.
class TclError : public std::runtime_error {
 public:
  explicit TclError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace varnock::ui::tk
