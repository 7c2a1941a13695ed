#include "tests/support/keypad_enter.h"

#include <windows.h>

#include <cstdint>

namespace varnock::test {

void send_keypad_enter(ui::tk::Interp& interp, const std::string& widget) {
  const auto window = reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(std::stoull(interp.call("winfo", "id", widget), nullptr, 16)));
  // What the keyboard sends: one press of the Enter key's scan code, flagged as extended.
  constexpr LPARAM ENTER_SCAN_CODE = 0x1C;
  constexpr LPARAM press = 1 | (ENTER_SCAN_CODE << 16) | (LPARAM{KF_EXTENDED} << 16);
  SendMessageW(window, WM_KEYDOWN, VK_RETURN, press);
  SendMessageW(window, WM_KEYUP, VK_RETURN, press | (LPARAM{KF_REPEAT | KF_UP} << 16));
}

}  // namespace varnock::test
