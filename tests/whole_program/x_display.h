// Real X input and screenshots for the whole-program test, through xdotool and xwd on $DISPLAY.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnock::test {

// The id of a window whose title (_NET_WM_NAME, read as UTF-8) is `title`, or nothing. Tk also
// writes the title into WM_NAME as Latin-1, where `xdotool search --name` cannot match Thai text,
// so every named window is listed and its title compared here.
std::optional<std::string> find_window_by_title(std::string_view title);

// Gives the window the keyboard focus, as a click into it would.
void focus_window(const std::string& window);

// Minimises the window, as its title bar's button does.
void minimize_window(const std::string& window);

// True while the window is minimised (its WM_STATE is Iconic) or not shown at all.
bool window_is_minimized(const std::string& window);

// The window that has the input focus as the window manager sees it, or nothing.
std::optional<std::string> active_window();

// Key names as xdotool knows them: "Tab", "Return".
void press_key(std::string_view key);

// Types the text one key event per character into the focused window.
void type_text(std::string_view text);

// The whole screen as a PNG file; failures are ignored (it only helps to read a failure).
void save_screenshot(const std::filesystem::path& file) noexcept;

}  // namespace varnock::test
