#include <spawn.h>
#include <sys/wait.h>

#include <iostream>
#include <vector>

#include "tests/ui/screens/capture_screen.h"

extern char** environ;

namespace varnock::screens {

int capture_screen(const std::string& out_path) {
  std::vector<std::string> words = {"xwd", "-root", "-silent", "-out", out_path};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, "xwd", nullptr, nullptr, argv.data(), environ) != 0) {
    std::cerr << "cannot start xwd (package x11-apps)\n";
    return 1;
  }
  int status = 0;
  if (::waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "xwd failed\n";
    return 1;
  }
  return 0;
}

}  // namespace varnock::screens
