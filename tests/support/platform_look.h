// What the program shows where X11 and Windows differ by design, for the tests that run on both.
#pragma once

#include <string_view>

namespace varnock::test {

struct PlatformLook {
  std::string_view windowing_system;  // tk windowingsystem
  // X11 draws Thai with a TLWG family that places stacked tone marks itself.
  std::string_view thai_family;
  std::string_view theme;          // "vista" exists only on Windows
  std::string_view toggled_theme;  // after one press of the theme button
  // X11 has no "zoomed" state: its window managers maximise through an attribute.
  std::string_view maximised_state;
  // Tk draws its own message boxes on X11 (buttons labelled from the Thai catalogue); Windows
  // shows the system's, labelled in the system's language.
  bool tk_draws_message_boxes;
};

#ifdef _WIN32
inline constexpr PlatformLook LOOK = {"win32", "Noto Sans Thai", "vista", "clam", "zoomed", false};
#else
inline constexpr PlatformLook LOOK = {"x11", "Loma", "clam", "clam", "normal", true};
#endif

}  // namespace varnock::test
