// Builds one scene on the display named by DISPLAY and captures the whole screen with xwd.
//
//   varnock_screens                      lists the scenes, one name a line
//   varnock_screens <scene> <out.xwd>    builds the scene and writes the capture
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "tests/ui/screens/scene.h"

extern char** environ;

namespace varnock::screens {
namespace {

// Long enough for the window to be mapped, laid out and drawn.
constexpr int CAPTURE_DELAY_MS = 1500;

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

const Scene* find_scene(std::string_view name) {
  for (const Scene& scene : all_scenes()) {
    if (scene.name == name) return &scene;
  }
  return nullptr;
}

int run(int argc, char** argv) {
  if (argc == 1) {
    for (const Scene& scene : all_scenes()) std::cout << scene.name << '\n';
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: varnock_screens [<scene> <out.xwd>]\n";
    return 2;
  }
  const Scene* scene = find_scene(argv[1]);
  if (scene == nullptr) {
    std::cerr << "no scene " << argv[1] << '\n';
    return 2;
  }
  const std::string out_path = argv[2];

  // The display has a window manager (scripts/screenshot): windows are sized, placed and
  // maximised as on a user's desktop.
  ui::tk::Interp interp;
  // Set before the scene, so that a modal dialog's own event loop runs the capture too. The
  // process ends right after it, whatever loop it is in.
  interp.after(CAPTURE_DELAY_MS, [out_path] {
    const int status = capture_screen(out_path);
    std::fflush(nullptr);
    std::_Exit(status);
  });
  const SceneObjects objects = scene->build(interp);
  interp.run();
  std::cerr << "the scene closed its window before the capture\n";
  return 1;
}

}  // namespace

void store_config(const config::Json& document) {
  config::Document stored(document);
  const config::SaveResult saved = config::save_config(stored);
  if (!saved.ok) throw std::runtime_error(saved.message);
}

}  // namespace varnock::screens

int main(int argc, char** argv) {
  try {
    return varnock::screens::run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "varnock_screens: " << error.what() << '\n';
    return 1;
  }
}
