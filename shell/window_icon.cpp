#include "shell/window_icon.h"

#include <filesystem>
#include <system_error>

#include "shell/resources.h"
#include "shell/scaled_icons.h"
#include "ui/widgets/screen_length.h"

namespace varnock::shell {

namespace {

// One photo serves every window; it lives as long as the interpreter, so as long as any window.
constexpr const char* ICON_PHOTO = "::varnock_window_icon";

bool file_exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

void set_window_icon(ui::tk::Interp& interp, const std::string& window) {
  const std::filesystem::path ico = resource_path("assets", "app.ico");
  // The picture drawn for this screen's scaling, else the nearest one there is.
  std::filesystem::path png;
  try {
    for (const ScaledIcon& icon : icons_nearest(ui::ScreenLength(interp).factor())) {
      png = resource_path("assets", icon.window_icon);
      if (file_exists(png)) break;
    }
  } catch (const std::exception&) {  // Tk has no scaling to give: the 100 % picture
    png = resource_path("assets", SCALED_ICONS.front().window_icon);
  }
  if (file_exists(ico)) {
    try {
      interp.call("wm", "iconbitmap", window, path_text(ico));
    } catch (const std::exception&) {  // cosmetic; the photo below still applies
    }
  }
  if (file_exists(png)) {
    try {
      if (interp.call("info", "commands", ICON_PHOTO).empty()) {
        interp.call("image", "create", "photo", ICON_PHOTO, "-file", path_text(png));
      }
      interp.call("wm", "iconphoto", window, "-default", ICON_PHOTO);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace varnock::shell
