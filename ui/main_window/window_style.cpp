// The main window's share of the visual style: fonts, theme, button styles, the theme toggle and
// the maximised state.
#include "ui/main_window/messages.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::ui {

void VarnockApp::_apply_fonts() {
  // Cosmetic: a failure ends the steps here and the window is built all the same.
  try {
    apply_named_fonts(root);
    style.emplace(root);
    use_preferred_theme(*style);
    make_button_styles(*style);
  } catch (const tk::TclError&) {
  }
}

void VarnockApp::toggle_theme() {
  // Without a style object from _apply_fonts the toggle makes its own: ttk::style is always there.
  if (!style) style.emplace(root);
  const std::string theme(toggled_theme(style->theme_use()));
  try {
    style->theme_use(theme);
  } catch (const tk::TclError&) {
    return;  // not available here: the theme in use stays, without a line
  }
  logmsg(std::string(THEME_CHANGED_TEXT) + theme);
}

void VarnockApp::_maximize_soft() {
  try {
    root.call("wm", "state", ".", "zoomed");
  } catch (const tk::TclError&) {
    // No "zoomed" state on this windowing system (X11): the window keeps its size.
  }
}

}  // namespace varnock::ui
