#include <windows.h>

#include <system_error>

#include "shell/program_fonts.h"

namespace varnock::shell {

namespace fs = std::filesystem;

int register_program_fonts(const fs::path& folder) {
  // FR_PRIVATE: this process sees the face, and where an installed face has the same name (a
  // Latin-less Noto Sans Thai, say) GDI chooses the private one. Windows drops it at exit.
  int added = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    if (file.extension() != ".ttf") continue;
    added += AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
  }
  return added;
}

}  // namespace varnock::shell
