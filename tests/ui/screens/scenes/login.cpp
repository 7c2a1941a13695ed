// The login window as a first start shows it: the root hidden, the logo from the logo folder.
#include <memory>

#include "shell/startup.h"
#include "tests/ui/screens/scene.h"

namespace varnock::screens {

SceneObjects build_scene_login(ui::tk::Interp& interp) {
  auto session = std::make_shared<shell::Session>();
  shell::prepare_root(interp);
  shell::open_login(interp, *session);
  return session;
}

}  // namespace varnock::screens
