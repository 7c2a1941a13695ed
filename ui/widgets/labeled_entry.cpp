#include "ui/widgets/labeled_entry.h"

#include "ui/widgets/screen_length.h"
#include "ui/widgets/widget_path.h"

namespace varnock::ui {

std::string _labeled_entry(tk::Interp& interp, const std::string& parent, std::string_view label,
                           std::string_view initial, std::optional<std::string_view> mask) {
  const std::string row = child_path(interp, parent, "row");
  interp.call("ttk::frame", row);
  const ScreenLength px(interp);
  interp.call("pack", row, "-fill", "x", "-padx", px(6), "-pady", px(4));
  interp.call("ttk::label", row + ".label", "-text", label, "-width", 14);
  interp.call("pack", row + ".label", "-side", "left");
  const std::string entry = row + ".entry";
  if (mask) {
    interp.call("ttk::entry", entry, "-show", *mask);
  } else {
    interp.call("ttk::entry", entry);
  }
  interp.call("pack", entry, "-side", "left", "-fill", "x", "-expand", true);
  interp.call(entry, "insert", 0, initial);
  return entry;
}

}  // namespace varnock::ui
