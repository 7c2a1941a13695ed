// The Thai font family the windows are drawn with.
#pragma once

#include <string>

#include "ui/tk/interp.h"

namespace varnock::ui {

// "Noto Sans Thai", except on X11: Tk there draws glyph by glyph without OpenType mark placement,
// which loses stacked tone marks with that family, so X11 takes "Loma", which places its marks
// itself.
std::string thai_font_family(tk::Interp& interp);

}  // namespace varnock::ui
