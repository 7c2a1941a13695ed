// The program's resources folder (it holds "assets/") and the logo folder in the application
// folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace varnock::shell {

// The icon assets, in the order they are copied: the icon file, then the window icon and the logo
// at 100 %, then both at 125, 150 and 200 % (scaled_icons.h).
inline constexpr std::array<const char*, 9> ASSET_FILES = {
    "app.ico",    "app-32.png",  "app-256.png", "app-40.png", "app-320.png",
    "app-48.png", "app-384.png", "app-64.png",  "app-512.png"};

// The first folder holding "assets/": the executable's own folder (a packaged program, or a build
// tree whose assets were copied beside it), then "../share/varnock" from it (an installed tree),
// then `fallback` (the source folder compiled into a development build). When none holds it, the
// executable's folder, so every asset reads as missing.
std::filesystem::path find_resources_dir(const std::filesystem::path& executable,
                                         const std::filesystem::path& fallback);

// The resources folder of this run, found once from the running executable.
const std::filesystem::path& resources_dir();

// The resources folder joined with `parts`, in order.
template <typename... Parts>
std::filesystem::path resource_path(const Parts&... parts) {
  std::filesystem::path path = resources_dir();
  ((path /= parts), ...);
  return path;
}

// The program's own faces (fonts/): beside the executable (Windows, and a Linux build tree, where
// the build makes them), else in the resources folder (an installed tree).
std::filesystem::path program_fonts_dir();

// "logo" under the application folder; not created here.
std::filesystem::path get_logo_dir();

// A path as UTF-8 text, the form Tk and the log take on every platform.
std::string path_text(const std::filesystem::path& path);

}  // namespace varnock::shell
