// Builds one scene on the display named by DISPLAY (on Windows: the screen) and captures the whole
// screen: with xwd on X11, as a BMP on Windows.
//
//   varnock_screens                      lists the scenes, one name a line
//   varnock_screens <scene> <out>        builds the scene and writes the capture
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "config/config_file.h"
#include "shell/program_fonts.h"
#include "shell/resources.h"
#include "tests/ui/screens/capture_screen.h"
#include "tests/ui/screens/scene.h"

namespace varnock::screens {
namespace {

// Long enough for the window to be mapped, laid out and drawn.
constexpr int CAPTURE_DELAY_MS = 1500;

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
    std::cerr << "usage: varnock_screens [<scene> <out>]\n";
    return 2;
  }
  const Scene* scene = find_scene(argv[1]);
  if (scene == nullptr) {
    std::cerr << "no scene " << argv[1] << '\n';
    return 2;
  }
  const std::string out_path = argv[2];

  // The display has a window manager (scripts/screenshot): windows are sized, placed and
  // maximised as on a user's desktop. The program's own fonts, as the program registers them.
  shell::register_program_fonts(shell::resource_path("fonts"));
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
