#include "tests/support/real_message_box.h"

namespace varnock::test {

namespace {
constexpr const char* BOX = ".__tk__messagebox";  // tk_messageBox's own window
}

std::optional<std::string> open_message_box_title(ui::tk::Interp& interp) {
  if (interp.call("winfo", "exists", BOX) != "1" || interp.call("winfo", "ismapped", BOX) != "1") {
    return std::nullopt;
  }
  return interp.call("wm", "title", BOX);
}

std::optional<MessageBoxArea> open_message_box_area(ui::tk::Interp& interp) {
  if (!open_message_box_title(interp)) return std::nullopt;
  auto area_of = [&](const std::string& widget) {
    const int x = std::stoi(interp.call("winfo", "rootx", widget));
    const int y = std::stoi(interp.call("winfo", "rooty", widget));
    return MessageBoxArea{x,
                          y,
                          x + std::stoi(interp.call("winfo", "width", widget)),
                          y + std::stoi(interp.call("winfo", "height", widget)),
                          {}};
  };
  MessageBoxArea box = area_of(BOX);
  for (const char* name : {"ok", "yes", "no", "cancel"}) {
    const std::string button = std::string(BOX) + "." + name;
    if (interp.call("winfo", "exists", button) == "1") box.buttons.push_back(area_of(button));
  }
  return box;
}

bool press_message_box_button(ui::tk::Interp& interp, std::string_view button) {
  const std::string path = std::string(BOX) + "." + std::string(button);
  if (interp.call("winfo", "exists", path) != "1") return false;
  interp.call(path, "invoke");
  return true;
}

}  // namespace varnock::test
