// The message box that is on screen, as a user meets it: the one Tk draws itself on X11, the
// system's own on Windows. For the tests that let the program show a real box and answer it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/interp.h"

namespace varnock::test {

// The title of the message box open now in this UI thread, if one is.
std::optional<std::string> open_message_box_title(ui::tk::Interp& interp);

// Where the message box open now lies on the screen, its frame included where the system says
// (Windows), and its buttons' areas; nothing when no box is open.
struct MessageBoxArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  std::vector<MessageBoxArea> buttons;
};
std::optional<MessageBoxArea> open_message_box_area(ui::tk::Interp& interp);

// Presses the button ("ok", "yes", "no", "cancel") of the message box open now, as a click would;
// false when no box is open or it has no such button. (It does not throw: it is meant for timer
// callbacks, where an exception would open Tk's error dialog over the box.)
[[nodiscard]] bool press_message_box_button(ui::tk::Interp& interp, std::string_view button);

}  // namespace varnock::test
