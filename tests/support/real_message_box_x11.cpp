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

bool press_message_box_button(ui::tk::Interp& interp, std::string_view button) {
  const std::string path = std::string(BOX) + "." + std::string(button);
  if (interp.call("winfo", "exists", path) != "1") return false;
  interp.call(path, "invoke");
  return true;
}

}  // namespace varnock::test
