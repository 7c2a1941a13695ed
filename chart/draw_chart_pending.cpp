// Placeholder until the drawing lands: every chart reports that it could not be drawn.
#include "chart/chart.h"

namespace varnock::chart {

ChartPicture draw_chart(ChartKind, const ChartData&, const ChartTexts&,
                        const std::filesystem::path&) noexcept {
  return {{}, "วาดกราฟไม่ได้"};
}

}  // namespace varnock::chart
