// The keypad's Enter key pressed as the keyboard sends it, which differs by system: X11 names it
// KP_Enter; Windows sends Return with its extended-key flag, and Tk reads that as Return.
#pragma once

#include <string>

#include "ui/tk/interp.h"

namespace varnock::test {

// Sends the key to `widget`, which should hold the focus; the caller runs the event loop.
void send_keypad_enter(ui::tk::Interp& interp, const std::string& widget);

}  // namespace varnock::test
