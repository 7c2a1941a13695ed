#include "ui/widgets/button_width.h"

#include <charconv>

namespace varnock::ui {

std::string label_fitting_width(tk::Interp& interp, std::string_view style, std::string_view label,
                                std::string_view width) {
  int characters = 0;
  const auto [end, error] = std::from_chars(width.data(), width.data() + width.size(), characters);
  if (error != std::errc() || end != width.data() + width.size() || characters <= 0)
    return std::string(width);
  std::string font = interp.call("ttk::style", "lookup", style, "-font");
  if (font.empty()) font = "TkDefaultFont";
  // Tk's character unit is the width of "0" in the label's font.
  const int unit = std::stoi(interp.call("font", "measure", font, "0"));
  const int needed = std::stoi(interp.call("font", "measure", font, label));
  if (needed <= characters * unit) return std::string(width);
  return "-" + std::string(width);
}

}  // namespace varnock::ui
