// Brings the program's windows in front of all others, as when the user clicks its taskbar entry.
#pragma once

#include "ui/tk/interp.h"

namespace varnock::ui {

// Restores the program's minimised windows, raises every window the user can see (the root window
// first, so dialogs stay above it) and gives the keyboard to the one that takes input: a modal
// dialog's, else the last raised. Withdrawn windows (the root before login) stay hidden.
void bring_to_front(tk::Interp& interp);

}  // namespace varnock::ui
