#include "ui/widgets/thai_font.h"

#include "ui/style/style_tables.h"

namespace varnock::ui {

std::string thai_font_family(tk::Interp& interp) {
  const bool x11 = interp.call("tk", "windowingsystem") == "x11";
  return std::string(x11 ? X11_THAI_FONT_FAMILY : THAI_FONT_FAMILY);
}

}  // namespace varnock::ui
