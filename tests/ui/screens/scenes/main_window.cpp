// The main window with a few Thai jobs, one of them selected, a preview and some log lines.
#include "config/defaults.h"
#include "tests/ui/screens/scene.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::screens {

SceneObjects build_scene_main_window(ui::tk::Interp& interp) {
  config::Json document = config::DEFAULT_CFG();
  document["telegram"]["unit"] = "ศูนย์คอมพิวเตอร์";
  document["jobs"] = config::Json::parse(R"([
    {"name": "ยอดผู้ป่วยที่มารับบริการวันนี้", "days": ["จันทร์", "อังคาร", "พุธ", "พฤหัสบดี", "ศุกร์"],
     "times": ["08:30", "16:00"], "unit": "ห้องฉุกเฉิน",
     "message": "📊 รายงานผู้ป่วยที่มารับบริการ ประจำวันที่ {d}\n• {ward}: {n} ราย",
     "sql": "SELECT ward, COUNT(*) AS n, CURDATE() AS d\nFROM visits\nWHERE visit_date = CURDATE()\nGROUP BY ward\nORDER BY n DESC"},
    {"name": "เตียงว่างหอผู้ป่วย", "days": [], "times": ["*"], "unit": "หอผู้ป่วยใน",
     "message": "🛏️ เตียงว่าง {ward} เหลือ {free} เตียง", "sql": "SELECT ward, free FROM beds"},
    {"name": "สรุปยอดเงินรายสัปดาห์", "days": ["ศุกร์"], "times": ["15:00"], "enabled": false,
     "message": "💰 {total}", "sql": "SELECT SUM(amount) AS total FROM payments"},
    {"name": "ยาใกล้หมดอายุ", "days": ["mon"], "times": ["10:00", "12:30"], "unit": "",
     "message": "💊 {drug} หมดอายุ {exp}", "sql": "SELECT drug, exp FROM stock"}
  ])");
  store_config(document);

  auto app = std::make_shared<ui::VarnockApp>(interp);
  interp.call(app->tree, "selection", "set", "0");
  interp.update();
  const std::vector<std::pair<std::string, long>> wards = {
      {"อายุรกรรม", 42}, {"ศัลยกรรม", 31}, {"กุมารเวชกรรม", 18}, {"สูติกรรม", 12}, {"ทันตกรรม", 9}};
  Rows rows;
  for (const auto& [ward, n] : wards) {
    rows.push_back({{"ward", ward}, {"n", std::int64_t{n}}, {"d", Date{2025, 1, 31}}});
  }
  app->_show_preview(rows);
  app->logmsg("พรีวิว 5/5 แถว");
  app->logmsg("[ยอดผู้ป่วยที่มารับบริการวันนี้] ส่งแล้ว (5/5 แถว) → ห้องฉุกเฉิน");
  return app;
}

}  // namespace varnock::screens
