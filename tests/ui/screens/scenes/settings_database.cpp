// The settings dialog's database tab.
#include "tests/ui/screens/settings_scene.h"

namespace varnock::screens {

SceneObjects build_scene_settings_database(ui::tk::Interp& interp) {
  auto scene = open_settings_scene(interp);
  interp.call(scene->dialog->notebook(), "select", 1);
  return scene;
}

}  // namespace varnock::screens
