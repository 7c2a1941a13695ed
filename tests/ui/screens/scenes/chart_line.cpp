// A line chart of a month's admissions by day, a gap where a day's count is missing.
#include <cmath>
#include <cstdio>

#include "tests/ui/screens/chart_scene.h"

namespace varnock::screens {

SceneObjects build_scene_chart_line(ui::tk::Interp& interp) {
  chart::ChartData data;
  data.series = {{"รับใหม่", {}}};
  for (int day = 1; day <= 30; ++day) {
    char label[16];
    std::snprintf(label, sizeof label, "2026-11-%02d", day);
    data.labels.emplace_back(label);
    data.series[0].values.push_back(
        day == 17 ? std::nullopt : std::optional(40 + 12 * std::sin(day / 3.0) + day % 4));
  }
  data.total_rows = data.labels.size();
  return build_chart_scene(interp, chart::ChartKind::line, "ผู้ป่วยรับใหม่รายวัน เดือนพฤศจิกายน", data);
}

}  // namespace varnock::screens
