#include "shell/resources.h"

#include <system_error>

#include "config/paths.h"
#include "shell/executable_path.h"

namespace varnock::shell {

namespace fs = std::filesystem;

namespace {

bool holds_assets(const fs::path& dir) {
  std::error_code ignored;
  return !dir.empty() && fs::is_directory(dir / "assets", ignored);
}

}  // namespace

fs::path find_resources_dir(const fs::path& executable, const fs::path& fallback) {
  const fs::path exe_dir = executable.parent_path();
  const fs::path candidates[] = {
      exe_dir, exe_dir.empty() ? fs::path() : exe_dir.parent_path() / "share" / "varnock",
      fallback};
  for (const fs::path& dir : candidates) {
    if (!holds_assets(dir)) continue;
    std::error_code error;
    fs::path tidy = fs::weakly_canonical(dir, error);
    return error ? dir : tidy;
  }
  return exe_dir;
}

const fs::path& resources_dir() {
  static const fs::path dir = find_resources_dir(executable_path(), VARNOCK_RESOURCES_FALLBACK);
  return dir;
}

fs::path program_fonts_dir() {
  const fs::path beside = executable_path().parent_path() / "fonts";
  std::error_code ignored;
  if (fs::is_directory(beside, ignored)) return beside;
  return resource_path("fonts");
}

fs::path get_logo_dir() {
  return config::get_config_dir() / "logo";
}

std::string path_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace varnock::shell
