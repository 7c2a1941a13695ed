// Button widths that never cut a label.
#pragma once

#include <string>
#include <string_view>

#include "ui/tk/interp.h"

namespace varnock::ui {

// The -width to give a ttk::button of `style` showing `label`, for the designed `width` in
// character units. A positive whole width that is narrower than the label in the style's font
// (Thai and emoji run wider than the average character) becomes its negative, which Tk reads as
// a minimum: the button then grows to its label. Any other width is handed on as it is, also
// one that Tk ignores ("5.5").
std::string label_fitting_width(tk::Interp& interp, std::string_view style, std::string_view label,
                                std::string_view width);

}  // namespace varnock::ui
