// The job editor over the main window, opened on a Thai job with a unit, two preset times and
// extra times, the Excel file and a bar chart.
#include "config/defaults.h"
#include "tests/ui/screens/scene.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::screens {

SceneObjects build_scene_job_editor(ui::tk::Interp& interp) {
  config::Json document = config::DEFAULT_CFG();
  document["telegram"] = {
      {"unit", "ศูนย์คอมพิวเตอร์"}, {"bot_token", "123:default"}, {"chat_id", "-100"}};
  document["telegram_list"] = config::Json::parse(R"([
    {"unit": "ห้องฉุกเฉิน", "bot_token": "456:er", "chat_id": "-200"},
    {"unit": "หอผู้ป่วยใน", "bot_token": "", "chat_id": "-300"}])");
  document["jobs"] = config::Json::parse(R"([
    {"name": "ยอดผู้ป่วยที่มารับบริการวันนี้", "days": ["จันทร์", "อังคาร", "พุธ", "พฤหัสบดี", "ศุกร์"],
     "times": ["08:30", "16:00", "17:45", "22:16"], "unit": "ห้องฉุกเฉิน", "attach_xlsx": true,
     "chart": "bar",
     "message": "📊 รายงานผู้ป่วยที่มารับบริการ ประจำวันที่ {d}\n• {ward}: {n} ราย",
     "sql": "SELECT ward, COUNT(*) AS n, CURDATE() AS d\nFROM visits\nWHERE visit_date = CURDATE()\nGROUP BY ward\nORDER BY n DESC"}
  ])");
  store_config(document);

  auto app = std::make_shared<ui::VarnockApp>(interp);
  interp.call(app->tree, "selection", "set", "0");
  interp.update();
  app->edit_selected_job();
  return app;
}

}  // namespace varnock::screens
