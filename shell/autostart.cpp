// What autostart shares on every system: the program it starts.
#include "shell/autostart.h"

#include "shell/executable_path.h"

namespace varnock::shell {

std::filesystem::path startup_program() {
  std::filesystem::path path = executable_path();
  if (path.empty()) throw AutostartError("Cannot find the program's own file");
  return path;
}

std::string _exe_cmdline_for_startup() {
  const std::u8string text = startup_program().u8string();
  return "\"" + std::string(text.begin(), text.end()) + "\"";
}

}  // namespace varnock::shell
