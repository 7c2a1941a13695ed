// A bar chart of today's visits per clinic, Thai labels with marks above and below, two series.
#include "tests/ui/screens/chart_scene.h"

namespace varnock::screens {

SceneObjects build_scene_chart_bar(ui::tk::Interp& interp) {
  chart::ChartData data;
  data.labels = {"อายุรกรรม", "ศัลยกรรม",     "กุมารเวชกรรม", "สูติ-นรีเวช",
                 "ทันตกรรม",  "ผู้ป่วยนอกทั่วไป", "ห้องฉุกเฉิน",    "จักษุ"};
  data.series = {{"ผู้ป่วยใหม่", {42, 27, 18, 12, 9, 1250, 31, std::nullopt}},
                 {"นัดติดตาม", {61, 33, 20, 15, 14, 980, 0, 7}}};
  data.total_rows = data.labels.size();
  return build_chart_scene(interp, chart::ChartKind::bar, "ผู้ป่วยนอกตามคลินิก วันนี้", data);
}

}  // namespace varnock::screens
