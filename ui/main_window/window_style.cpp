// The main window's share of the visual style: fonts, theme, button styles, the theme toggle and
// the maximised state.
#include "ui/main_window/messages.h"
#include "ui/main_window/varnock_app.h"
#include "ui/widgets/screen_area.h"

namespace varnock::ui {

void VarnockApp::_apply_fonts() {
  // Cosmetic: a failure ends the steps here and the window is built all the same.
  try {
    apply_named_fonts(root);
    style.emplace(root);
    use_preferred_theme(*style);
    make_button_styles(*style);
    set_table_row_height(*style);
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
  // Row heights are kept per theme: the new one gets them too, so Thai rows stay whole.
  try {
    set_table_row_height(*style);
  } catch (const tk::TclError&) {
  }
  logmsg(std::string(THEME_CHANGED_TEXT) + theme);
}

void VarnockApp::_maximize_soft() {
  // Cosmetic: every failure is silent.
  try {
    root.call("wm", "state", ".", "zoomed");
    return;
  } catch (const tk::TclError&) {
  }
  // X11 has no "zoomed" state; its window managers maximise through this attribute.
  try {
    root.call("wm", "attributes", ".", "-zoomed", 1);
    return;
  } catch (const tk::TclError&) {
  }
  // Neither: the window takes the screen's usable size.
  try {
    const ScreenArea area = usable_area(root, ".");
    const WindowSize size = largest_window(area, window_frame(root));
    root.call("wm", "geometry", ".",
              std::to_string(size.width) + "x" + std::to_string(size.height) + "+" +
                  std::to_string(area.x) + "+" + std::to_string(area.y));
  } catch (const std::exception&) {
  }
}

bool VarnockApp::_is_maximized() {
  try {
    if (root.call("wm", "state", ".") == "zoomed") return true;
  } catch (const tk::TclError&) {
  }
  try {
    return root.call("wm", "attributes", ".", "-zoomed") == "1";
  } catch (const tk::TclError&) {
    return false;  // no attribute either: the geometry fallback is all there is
  }
}

}  // namespace varnock::ui
