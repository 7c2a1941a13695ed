// The small modal prompt that asks for the administrator password.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/tk/interp.h"

namespace varnock::ui {

// The Tcl command behind the prompt: `::varnock::ask_password parent title text` shows a modal
// window over `parent` with `text`, one entry that shows "*" for every character, and the buttons
// OK and Cancel (Enter means OK; Escape and closing mean Cancel), and returns the list
// {ok <typed text>} or {cancel {}}. Tests replace the command to answer it.
inline constexpr std::string_view PASSWORD_PROMPT_COMMAND = "::varnock::ask_password";

// Defines the command unless one of that name exists already.
void install_password_prompt(tk::Interp& interp);

// Runs the prompt; the typed text, or nothing when it was cancelled.
std::optional<std::string> ask_password(tk::Interp& interp, const std::string& parent,
                                        std::string_view title, std::string_view text);

}  // namespace varnock::ui
