// The main window as Windows draws it (under Wine in this project's suite): Tk's own windowing
// system, the maximised state, the "vista" theme or its fallback, the Thai font family, and the
// window icons from the assets.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "shell/resources.h"
#include "shell/window_icon.h"
#include "tests/ui/main_window/main_window_fixture.h"
#include "ui/style/style_tables.h"

namespace varnock::test {
namespace {

class WindowsLook : public MainWindowTest {};

TEST_F(WindowsLook, TheMainWindowIsMaximisedThemedAndDrawnInTheThaiFont) {
  open_window(document_with_jobs(config::Json::array()));
  EXPECT_EQ(interp().call("tk", "windowingsystem"), "win32");
  // The window maximises itself once it is up, as a user sees it do: waited for, not assumed
  // done after the first round of events (a busy machine takes its time).
  EXPECT_TRUE(run_until([&] { return interp().call("wm", "state", ".") == "zoomed"; }))
      << "wm state is " << interp().call("wm", "state", ".");

  const std::string theme = interp().call("ttk::style", "theme", "use");
  std::cout << "theme in use: " << theme << "\n";
  const std::string themes = interp().call("ttk::style", "theme", "names");
  if (themes.find(std::string(ui::PREFERRED_THEME)) != std::string::npos) {
    EXPECT_EQ(theme, ui::PREFERRED_THEME);
  } else {
    EXPECT_EQ(theme, ui::FALLBACK_THEME) << "themes here: " << themes;
  }

  EXPECT_EQ(interp().call("font", "configure", "TkDefaultFont", "-family"), ui::THAI_FONT_FAMILY);
  // The font the system actually gives, not just the name asked for.
  EXPECT_EQ(interp().call("font", "actual", "TkDefaultFont", "-family"), ui::THAI_FONT_FAMILY);
}

TEST_F(WindowsLook, TheWindowCarriesTheApplicationIcon) {
  open_window(document_with_jobs(config::Json::array()));
  shell::set_window_icon(interp(), ".");
  update();
  // Tk on Windows keeps no name for an icon read from a .ico file, so the file is checked where the
  // program looks for it, and the icon on the frame itself.
  EXPECT_TRUE(std::filesystem::is_regular_file(shell::resource_path("assets", "app.ico")));
  // The frame Windows manages around Tk's window holds the icon itself.
  const auto frame = reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(std::stoull(interp().call("wm", "frame", "."), nullptr, 16)));
  ASSERT_TRUE(IsWindow(frame));
  const auto big = SendMessageW(frame, WM_GETICON, ICON_BIG, 0);
  const auto small = SendMessageW(frame, WM_GETICON, ICON_SMALL, 0);
  EXPECT_TRUE(big != 0 || small != 0 || GetClassLongPtrW(frame, GCLP_HICON) != 0);
}

}  // namespace
}  // namespace varnock::test
