// Names of widgets the program creates.
#pragma once

#include <string>
#include <string_view>

#include "ui/tk/interp.h"

namespace varnock::ui {

// A path for a new child of `parent` that no window of this interpreter has had before, so a
// window destroyed long ago is never confused with a new one. `stem` is lower-case letters.
std::string child_path(tk::Interp& interp, std::string_view parent, std::string_view stem);

}  // namespace varnock::ui
