#include "tests/whole_program/x_display.h"

#include <exception>
#include <sstream>

#include "tests/whole_program/child_process.h"

namespace varnock::test {

std::optional<std::string> find_window_by_title(std::string_view title) {
  std::istringstream windows(run_program({"xdotool", "search", "--name", "."}, false));
  std::string window;
  while (windows >> window) {
    std::string name = run_program({"xdotool", "getwindowname", window}, false);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == title) return window;
  }
  return std::nullopt;
}

void focus_window(const std::string& window) {
  // Through the window manager, as a click would; then the X focus itself.
  run_program({"xdotool", "windowactivate", "--sync", window}, false);
  run_program({"xdotool", "windowfocus", "--sync", window});
}

void minimize_window(const std::string& window) {
  run_program({"xdotool", "windowminimize", "--sync", window}, false);
}

bool window_is_minimized(const std::string& window) {
  const std::string visible =
      run_program({"xdotool", "search", "--onlyvisible", "--name", "."}, false);
  std::istringstream windows(visible);
  std::string shown;
  while (windows >> shown)
    if (shown == window) return false;
  return true;
}

std::optional<std::string> active_window() {
  std::string window = run_program({"xdotool", "getactivewindow"}, false);
  while (!window.empty() && window.back() == '\n') window.pop_back();
  if (window.empty()) return std::nullopt;
  return window;
}

void press_key(std::string_view key) {
  run_program({"xdotool", "key", "--delay", "50", std::string(key)});
}

void type_text(std::string_view text) {
  run_program({"xdotool", "type", "--delay", "40", std::string(text)});
}

void save_screenshot(const std::filesystem::path& file) noexcept {
  try {
    // The three tools form one pipeline; the file name is the test's own.
    run_program({"sh", "-c", "xwd -root | xwdtopnm 2>/dev/null | pnmtopng > \"$0\"", file.string()},
                false);
  } catch (const std::exception&) {
  }
}

}  // namespace varnock::test
