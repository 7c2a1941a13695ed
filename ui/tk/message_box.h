// The toolkit's standard message boxes, always through the Tcl command `tk_messageBox`, so that
// tests can replace that command in the interpreter and answer it.
#pragma once

#include <string>
#include <string_view>

#include "ui/tk/interp.h"

namespace varnock::ui::tk {

struct MessageBoxOptions {
  std::string type = "ok";    // ok, okcancel, yesno, yesnocancel, retrycancel, abortretryignore
  std::string icon = "info";  // info, warning, error, question
  std::string title;
  std::string message;
  std::string parent;  // a window path; empty leaves the choice to Tk (the root window)
};

// Shows the box and waits (in a nested event loop) for the answer: "ok", "yes", "no", ...
// Title and message pass the program's secret filter (util/secret_filter.h) first.
std::string message_box(Interp& interp, const MessageBoxOptions& options);

void show_info(Interp& interp, std::string_view title, std::string_view message,
               std::string_view parent = {});
void show_warning(Interp& interp, std::string_view title, std::string_view message,
                  std::string_view parent = {});
void show_error(Interp& interp, std::string_view title, std::string_view message,
                std::string_view parent = {});
// A yes/no question; true for "yes".
bool ask_yes_no(Interp& interp, std::string_view title, std::string_view message,
                std::string_view parent = {});

}  // namespace varnock::ui::tk
