// The settings dialog over the login window, as the administrator opens it, for the scenes of
// both its tabs.
#pragma once

#include <memory>

#include "config/defaults.h"
#include "shell/startup.h"
#include "tests/ui/screens/scene.h"
#include "ui/dialogs/settings_dialog.h"

namespace varnock::screens {

struct SettingsScene {
  shell::Session session;
  std::unique_ptr<ui::SettingsDialog> dialog;
};

inline std::shared_ptr<SettingsScene> open_settings_scene(ui::tk::Interp& interp) {
  config::Json document = config::DEFAULT_CFG();
  document["users"] = config::Json::parse(R"([
    {"username": "tg", "password": "x"},
    {"username": "พยาบาลเวร", "password": "x"},
    {"username": "it-admin", "password": "x"}])");
  document["db"] = {{"host", "10.0.5.20"},
                    {"port", 3306},
                    {"user", "report"},
                    {"password", "x"},
                    {"database", "hos"}};
  store_config(document);
  auto scene = std::make_shared<SettingsScene>();
  shell::prepare_root(interp);
  shell::open_login(interp, scene->session);
  scene->session.login->_toggle_settings();  // revealed, as by Ctrl+Shift+B
  // Mapped first, as it is long before an administrator opens the settings; without a window
  // manager the window mapped last lies on top.
  interp.update();
  scene->dialog = std::make_unique<ui::SettingsDialog>(
      interp, scene->session.login->path(), scene->session.cfg, [] {},
      shell::login_services(interp).set_window_icon);
  return scene;
}

}  // namespace varnock::screens
