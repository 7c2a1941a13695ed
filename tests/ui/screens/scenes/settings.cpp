// The settings dialog's users tab, one user selected.
#include "tests/ui/screens/settings_scene.h"

namespace varnock::screens {

SceneObjects build_scene_settings(ui::tk::Interp& interp) {
  auto scene = open_settings_scene(interp);
  interp.call(scene->dialog->users_list(), "selection", "set", 1);
  return scene;
}

}  // namespace varnock::screens
