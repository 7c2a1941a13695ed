// A scene of the screenshot program: a window built with sample data, ready to be captured.
//
// Each file scenes/<name>.cpp defines
//   varnock::screens::SceneObjects build_scene_<name>(varnock::ui::tk::Interp& interp);
// which builds its windows on the interpreter's display and returns what must stay alive until
// the capture. The program finds the scenes by that file name; a scene may open a modal dialog
// (the capture runs from a timer, inside its nested event loop). APPDATA points at a fresh
// folder of the scene's own.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "config/document.h"
#include "ui/tk/interp.h"

namespace varnock::screens {

using SceneObjects = std::shared_ptr<void>;
using SceneBuilder = SceneObjects (*)(ui::tk::Interp& interp);

struct Scene {
  std::string_view name;
  SceneBuilder build;
};

// Every scene, in file name order (generated from the files in scenes/).
std::span<const Scene> all_scenes();

// Stores `document` as config.json of the scene's application folder; throws when it cannot.
void store_config(const config::Json& document);

}  // namespace varnock::screens
