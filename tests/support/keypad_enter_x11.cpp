#include "tests/support/keypad_enter.h"

namespace varnock::test {

void send_keypad_enter(ui::tk::Interp& interp, const std::string& widget) {
  interp.call("event", "generate", widget, "<KeyPress-KP_Enter>");
}

}  // namespace varnock::test
