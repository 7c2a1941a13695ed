// The chart scenes: the main window with a job's chart drawn from sample rows, as the preview
// shows it, in the window that shows it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "chart/chart.h"
#include "config/defaults.h"
#include "jobs/run_chart/run_chart.h"
#include "jobs/xlsx/run_attachment.h"
#include "shell/resources.h"
#include "tests/ui/screens/scene.h"
#include "ui/main_window/chart_window.h"
#include "ui/main_window/varnock_app.h"

namespace varnock::screens {

inline SceneObjects build_chart_scene(ui::tk::Interp& interp, chart::ChartKind kind,
                                      const std::string& name, const chart::ChartData& data) {
  config::Json document = config::DEFAULT_CFG();
  document["jobs"] = config::Json::array({{{"name", name},
                                           {"times", {"08:30"}},
                                           {"sql", "SELECT 1"},
                                           {"chart", std::string(chart::chart_kind_key(kind))}}});
  store_config(document);
  auto app = std::make_shared<ui::VarnockApp>(interp);
  interp.call(app->tree, "selection", "set", "0");
  interp.update();
  const chart::ChartPicture picture = chart::draw_chart(
      kind, data, {name, jobs::chart_time_text(jobs::bangkok_now())}, shell::program_fonts_dir());
  if (picture.png.empty()) throw std::runtime_error("the chart was not drawn: " + picture.failure);
  app->chart_window = std::make_unique<ui::ChartWindow>(interp, ".", "กราฟ: " + name, picture.png);
  return app;
}

}  // namespace varnock::screens
