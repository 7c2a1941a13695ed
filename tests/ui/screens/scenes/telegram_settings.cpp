// The Telegram units dialog over the main window, with three units and one of them selected.
#include "config/defaults.h"
#include "tests/ui/screens/scene.h"
#include "ui/editors/telegram_settings_dialog.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::screens {

SceneObjects build_scene_telegram_settings(ui::tk::Interp& interp) {
  config::Json document = config::DEFAULT_CFG();
  document["telegram"] = {
      {"unit", "ศูนย์คอมพิวเตอร์"}, {"bot_token", "123:default"}, {"chat_id", "-1001"}};
  document["telegram_list"] = config::Json::parse(R"([
    {"unit": "ศูนย์คอมพิวเตอร์", "bot_token": "123:default", "chat_id": "-1001"},
    {"unit": "ห้องฉุกเฉิน", "bot_token": "456:er", "chat_id": "-1002"},
    {"unit": "หอผู้ป่วยใน 🏥", "bot_token": "789:ward", "chat_id": "-1003"}])");
  document["jobs"] = config::Json::parse(R"([
    {"name": "ยอดผู้ป่วยที่มารับบริการวันนี้", "times": ["08:30"], "sql": "SELECT 1"},
    {"name": "เตียงว่างหอผู้ป่วย", "times": ["*"], "unit": "หอผู้ป่วยใน 🏥", "sql": "SELECT 1"}
  ])");
  store_config(document);

  auto app = std::make_shared<ui::VarnockApp>(interp);
  interp.update();
  app->edit_global_settings();
  if (auto* dialog = dynamic_cast<ui::TelegramSettingsDialog*>(app->dialog.get())) {
    interp.call(dialog->tv(), "selection", "set", "1");
  }
  return app;
}

}  // namespace varnock::screens
