// Thai texts for the buttons of Tk's own dialogs.
#pragma once

#include "ui/tk/interp.h"

namespace varnock::ui {

// On X11, where tk_messageBox is Tk's own dialog (Tk ships no Thai catalogue), gives the message
// catalogue Thai button texts and makes Thai the locale, so every box reads Thai. Elsewhere the
// system's dialogs speak the system's language and nothing is done.
void install_thai_message_catalogue(tk::Interp& interp);

}  // namespace varnock::ui
