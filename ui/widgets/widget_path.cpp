#include "ui/widgets/widget_path.h"

namespace varnock::ui {

std::string child_path(tk::Interp& interp, std::string_view parent, std::string_view stem) {
  // unique_name gives "::varnock_<stem><n>"; a window name takes neither colons nor dots.
  std::string name = interp.unique_name(stem);
  const std::size_t last_colon = name.rfind(':');
  if (last_colon != std::string::npos) name.erase(0, last_colon + 1);
  std::string path(parent == "." ? "" : parent);
  path += '.';
  path += name;
  return path;
}

}  // namespace varnock::ui
